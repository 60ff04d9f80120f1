// AnchorForm.exe on a screen of 192 pixels per inch: everything the design gives at 96
// comes out doubled, and the anchors keep the doubled margins while the window is resized.
#include <gtest/gtest.h>

#include "Driver.h"

using namespace driver;

namespace {

static_assert(ANCHORFORM_WINE_DPI == 192, "this test runs in a prefix of 192 pixels per inch");

class HighDensity : public ::testing::Test {
protected:
    void SetUp() override { app = RunningForm::Start(WinePath(ANCHORFORM_EXE)); }
    void TearDown() override { EXPECT_EQ(app.Close(), 0u); }
    RunningForm app;
};

TEST_F(HighDensity, DesignIsDoubled) {
    EXPECT_EQ(GetDpiForWindow(app.Form), 192u);
    EXPECT_EQ(ClientSize(app.Form), (Extent{1108, 612}));
    const driver::Layout expected{
        .Memo = {16, 70, 1076, 526},
        .Button = {942, 8, 150, 50},
        .Edit = {558, 8, 386, EditHeight(192)},
    };
    EXPECT_EQ(CurrentLayout(app), expected);

    for (HWND control : {app.Memo, app.Button, app.Edit}) {
        const auto font = FontOf(app.Program, control);
        ASSERT_TRUE(font.has_value());
        EXPECT_STREQ(font->lfFaceName, L"Tahoma");
        EXPECT_EQ(font->lfHeight, -22);
    }
}

TEST_F(HighDensity, ResizingKeepsTheDoubledMargins) {
    struct Step {
        const char* name;
        Extent client;
        driver::Layout expected;  // as shown
    };
    const LONG edit = EditHeight(192);
    const Step steps[] = {
        {"enlarged", {1400, 900}, {{16, 70, 1368, 814}, {1234, 8, 150, 50}, {850, 8, 386, edit}}},
        {"shrunk", {700, 400}, {{16, 70, 668, 314}, {534, 8, 150, 50}, {150, 8, 386, edit}}},
        {"narrower than the edit's margin", {400, 200}, {{16, 70, 368, 114}, {234, 8, 150, 50}, {-150, 8, 386, edit}}},
        {"back to the design size", {1108, 612}, {{16, 70, 1076, 526}, {942, 8, 150, 50}, {558, 8, 386, edit}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        SetClientSize(app.Form, step.client);
        ASSERT_EQ(ClientSize(app.Form), step.client);
        EXPECT_EQ(CurrentLayout(app), step.expected);
        EXPECT_EQ(CurrentLayout(app), Shown(AnchoredLayout(step.client, 192)));
    }
}

}  // namespace
