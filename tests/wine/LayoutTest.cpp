// AnchorForm.exe keeps its controls anchored while the window changes size in every way a
// user or a launcher can change it, at the density of the prefix it runs in: the numbers of
// the shared oracle (tests/shared/Expectations.h), which the Linux program is held to as well.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Driver.h"

using namespace driver;

namespace {

constexpr int kPpi = ANCHORFORM_WINE_DPI;
const Extent kDesignClient = FromShared(expectations::At(kPpi, expectations::DesignClient));

class AnchorLayout : public ::testing::Test {
protected:
    void TearDown() override {
        if (app.Form) {
            EXPECT_EQ(app.Close(), 0u);
        }
    }
    void Start(std::optional<WORD> showCommand = std::nullopt) { app = RunningForm::Start(WinePath(ANCHORFORM_EXE), showCommand); }
    driver::Layout Expected() const { return ExpectedLayout(ClientSize(app.Form), kPpi); }
    RunningForm app;
};

TEST_F(AnchorLayout, OpensAtTheDesignScaledToTheScreen) {
    Start();
    EXPECT_EQ(GetDpiForWindow(app.Form), static_cast<UINT>(kPpi));
    ASSERT_EQ(ClientSize(app.Form), kDesignClient);
    EXPECT_EQ(CurrentLayout(app), Shown(FromShared(expectations::DesignLayoutAt(kPpi))));
    for (HWND control : {app.Memo, app.Button, app.Edit}) {
        const auto font = Ask<protocol::Font>(app.Program, control);
        ASSERT_TRUE(font.Given) << "the control has the system font";
        EXPECT_STREQ(font.Logical.lfFaceName, L"Tahoma");
        EXPECT_EQ(font.Logical.lfHeight, -expectations::Scale(11, kPpi, 96));
    }
}

// The edit is a line of its scaled font high, as GDI measures the line, plus its margins.
TEST_F(AnchorLayout, EditHeightIsALineOfItsFontAsWindowsMeasuresIt) {
    Start();
    EXPECT_EQ(MeasuredTahomaLineHeight(kPpi), expectations::TahomaLineHeight(kPpi));
    EXPECT_EQ(BoundsInParent(app.Edit).Height, expectations::EditHeight(kPpi));
}

// One window taken through the shared table's sizes, in order: the layout depends on the size
// alone, not on the way there, so shrinking below the margins and coming back restores the
// design.
TEST_F(AnchorLayout, FollowsEveryClientSizeChange) {
    Start();
    for (const expectations::Row& step : expectations::ResizeSteps(kPpi)) {
        SCOPED_TRACE(step.Name);
        SetClientSize(app.Form, FromShared(step.Client));
        ASSERT_EQ(ClientSize(app.Form), FromShared(step.Client));
        EXPECT_EQ(CurrentLayout(app), Shown(FromShared(step.Layout)));
    }
}

// Maximised and minimised through the system menu, each from a size of the shared table, and
// restored: what the window shows meanwhile differs, the way back to that size and its layout
// does not.
struct StateChange {
    const char* Name;
    expectations::ClientSize Before;  // at 96 pixels per inch
    WPARAM Command;
    BOOL(WINAPI* InState)(HWND);
    bool FollowsTheScreen;  // laid out anew for a larger client area meanwhile, or left alone
};
void PrintTo(const StateChange& change, std::ostream* out) { *out << change.Name; }
const StateChange kStateChanges[] = {
    {"MaximiseFollowsTheScreen", expectations::BeforeMaximise, SC_MAXIMIZE, IsZoomed, true},
    {"MinimiseLeavesTheLayoutAlone", expectations::BeforeMinimise, SC_MINIMIZE, IsIconic, false},
};

class AnchorLayoutThroughAState : public AnchorLayout, public ::testing::WithParamInterface<StateChange> {};

TEST_P(AnchorLayoutThroughAState, RestoreReturnsTheSizeAndLayoutBefore) {
    const StateChange& change = GetParam();
    Start();
    const Extent size = FromShared(expectations::At(kPpi, change.Before));
    SetClientSize(app.Form, size);
    const driver::Layout before = CurrentLayout(app);
    ASSERT_EQ(before, ExpectedLayout(size, kPpi));

    SystemCommand(app.Form, change.Command);
    ASSERT_TRUE(change.InState(app.Form));
    if (change.FollowsTheScreen) {
        const Extent client = ClientSize(app.Form);
        EXPECT_GT(client.Width, size.Width);
        EXPECT_GT(client.Height, size.Height);
        EXPECT_EQ(CurrentLayout(app), Expected()) << "client " << client;
    } else {
        EXPECT_EQ(CurrentLayout(app), before);
    }

    SystemCommand(app.Form, SC_RESTORE);
    ASSERT_FALSE(change.InState(app.Form));
    EXPECT_EQ(ClientSize(app.Form), size);
    EXPECT_EQ(CurrentLayout(app), before);
}

INSTANTIATE_TEST_SUITE_P(StateChanges, AnchorLayoutThroughAState, ::testing::ValuesIn(kStateChanges),
                         [](const ::testing::TestParamInfo<StateChange>& change) { return std::string(change.param.Name); });

TEST_F(AnchorLayout, StartsMaximisedAndLaidOutWhenTheLauncherAsks) {
    Start(SW_SHOWMAXIMIZED);
    ASSERT_TRUE(IsZoomed(app.Form));
    const Extent client = ClientSize(app.Form);
    EXPECT_GT(client.Width, kDesignClient.Width);
    EXPECT_GT(client.Height, kDesignClient.Height);
    EXPECT_EQ(CurrentLayout(app), Expected()) << "client " << client;

    // Restoring brings the designed size and layout.
    SystemCommand(app.Form, SC_RESTORE);
    EXPECT_EQ(ClientSize(app.Form), kDesignClient);
    EXPECT_EQ(CurrentLayout(app), Shown(FromShared(expectations::DesignLayoutAt(kPpi))));
}

TEST_F(AnchorLayout, StartsMinimisedWithoutActivationWhenTheLauncherAsks) {
    Start(SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(IsIconic(app.Form));
    EXPECT_NE(GetForegroundWindow(), app.Form);
    EXPECT_NE(GuiThreadInfo(app.Form).hwndActive, app.Form);

    SystemCommand(app.Form, SC_RESTORE);
    ASSERT_FALSE(IsIconic(app.Form));
    EXPECT_EQ(ClientSize(app.Form), kDesignClient);
    EXPECT_EQ(CurrentLayout(app), Shown(FromShared(expectations::DesignLayoutAt(kPpi))));
}

// Any other show command a launcher passes, hiding and the minimised ones included, gives a
// visible window in its normal state: a program nobody can see or reach is of no use.
TEST_F(AnchorLayout, StartsVisibleAndNormalForAnyOtherShowCommand) {
    for (WORD command : {WORD{SW_HIDE}, WORD{SW_SHOWMINIMIZED}, WORD{SW_MINIMIZE}, WORD{SW_FORCEMINIMIZE}}) {
        SCOPED_TRACE("show command " + std::to_string(command));
        Start(command);
        EXPECT_TRUE(IsWindowVisible(app.Form));
        EXPECT_FALSE(IsIconic(app.Form));
        EXPECT_FALSE(IsZoomed(app.Form));
        EXPECT_EQ(ClientSize(app.Form), kDesignClient);
        EXPECT_EQ(app.Close(), 0u);
        app = {};
    }
}

}  // namespace
