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

// The shared table's rows at 192, which the Linux program is held to as well.
TEST_F(HighDensity, ResizingKeepsTheDoubledMargins) {
    for (const expectations::Row& step : expectations::ResizeSteps192) {
        SCOPED_TRACE(step.Name);
        SetClientSize(app.Form, {step.Client.Width, step.Client.Height});
        ASSERT_EQ(ClientSize(app.Form), (Extent{step.Client.Width, step.Client.Height}));
        EXPECT_EQ(CurrentLayout(app), Shown(FromShared(step.Layout)));
        EXPECT_EQ(CurrentLayout(app), Shown(AnchoredLayout({step.Client.Width, step.Client.Height}, 192)));
    }
}

}  // namespace
