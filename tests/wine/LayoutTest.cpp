// AnchorForm.exe keeps its controls anchored while the window changes size in every way a
// user or a launcher can change it, and while the screen density changes under it.
#include <gtest/gtest.h>

#include "Driver.h"

using namespace driver;

namespace {

constexpr Extent kDesignClient{554, 306};

class AnchorLayout : public ::testing::Test {
protected:
    void TearDown() override {
        if (app.Form) {
            EXPECT_EQ(app.Close(), 0u);
        }
    }
    void Start(std::optional<WORD> showCommand = std::nullopt) { app = RunningForm::Start(WinePath(ANCHORFORM_EXE), showCommand); }
    driver::Layout Expected() const { return Shown(AnchoredLayout(ClientSize(app.Form), 96)); }
    RunningForm app;
};

TEST_F(AnchorLayout, DesignLayoutIsTheAnchoredLayoutOfTheDesignClientSize) {
    Start();
    ASSERT_EQ(ClientSize(app.Form), kDesignClient);
    EXPECT_EQ(CurrentLayout(app), Shown(AnchoredLayout(kDesignClient, 96)));
}

// One window taken through the shared table's sizes, in order: the layout depends on the size
// alone, not on the way there, so shrinking below the margins and coming back restores the
// design. The Linux program is held to the same rows.
TEST_F(AnchorLayout, FollowsEveryClientSizeChange) {
    Start();
    for (const expectations::Row& step : expectations::ResizeSteps96) {
        SCOPED_TRACE(step.Name);
        SetClientSize(app.Form, {step.Client.Width, step.Client.Height});
        ASSERT_EQ(ClientSize(app.Form), (Extent{step.Client.Width, step.Client.Height}));
        EXPECT_EQ(CurrentLayout(app), Shown(FromShared(step.Layout)));
    }
}

TEST_F(AnchorLayout, MaximiseFollowsTheScreenAndRestoreReturns) {
    Start();
    SetClientSize(app.Form, {600, 350});
    const driver::Layout before = CurrentLayout(app);
    ASSERT_EQ(before, Shown(AnchoredLayout({600, 350}, 96)));

    SystemCommand(app.Form, SC_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(app.Form));
    const Extent maximised = ClientSize(app.Form);
    EXPECT_GT(maximised.Width, 600);
    EXPECT_GT(maximised.Height, 350);
    EXPECT_EQ(CurrentLayout(app), Expected()) << "client " << maximised;

    SystemCommand(app.Form, SC_RESTORE);
    ASSERT_FALSE(IsZoomed(app.Form));
    EXPECT_EQ(ClientSize(app.Form), (Extent{600, 350}));
    EXPECT_EQ(CurrentLayout(app), before);
}

TEST_F(AnchorLayout, MinimiseAndRestoreLeaveTheLayoutAlone) {
    Start();
    SetClientSize(app.Form, {700, 380});
    const driver::Layout before = CurrentLayout(app);

    SystemCommand(app.Form, SC_MINIMIZE);
    ASSERT_TRUE(IsIconic(app.Form));
    EXPECT_EQ(CurrentLayout(app), before);

    SystemCommand(app.Form, SC_RESTORE);
    ASSERT_FALSE(IsIconic(app.Form));
    EXPECT_EQ(ClientSize(app.Form), (Extent{700, 380}));
    EXPECT_EQ(CurrentLayout(app), before);
}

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
    EXPECT_EQ(CurrentLayout(app), Shown(AnchoredLayout(kDesignClient, 96)));
}

TEST_F(AnchorLayout, StartsMinimisedWithoutActivationWhenTheLauncherAsks) {
    Start(SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(IsIconic(app.Form));
    EXPECT_NE(GetForegroundWindow(), app.Form);
    EXPECT_NE(GuiThreadInfo(app.Form).hwndActive, app.Form);

    SystemCommand(app.Form, SC_RESTORE);
    ASSERT_FALSE(IsIconic(app.Form));
    EXPECT_EQ(ClientSize(app.Form), kDesignClient);
    EXPECT_EQ(CurrentLayout(app), Shown(AnchoredLayout(kDesignClient, 96)));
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

// The window moves to a monitor of twice the density: the program scales its layout, margins
// and font, and takes the rectangle the system suggests.
TEST_F(AnchorLayout, DensityChangeRescalesTheLayoutAndTakesTheSuggestedRectangle) {
    Start();
    const Bounds outer = WindowBounds(app.Form);
    const Extent client = ClientSize(app.Form);
    const RECT suggested{outer.Left + 10, outer.Top + 10, outer.Left + 10 + (outer.Width - client.Width) + 1108,
                         outer.Top + 10 + (outer.Height - client.Height) + 612};
    ASSERT_TRUE(SendDensityChange(app, 192, suggested));

    const Bounds now = WindowBounds(app.Form);
    EXPECT_EQ(now, (Bounds{suggested.left, suggested.top, suggested.right - suggested.left, suggested.bottom - suggested.top}));
    const Extent scaledClient = ClientSize(app.Form);
    EXPECT_EQ(CurrentLayout(app), Shown(AnchoredLayout(scaledClient, 192))) << "client " << scaledClient;
    for (HWND control : {app.Memo, app.Button, app.Edit}) {
        const auto font = FontOf(app.Program, control);
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->lfHeight, -22);
    }

    // The doubled margins stay while the window is resized at the new density.
    SetClientSize(app.Form, {1000, 700});
    EXPECT_EQ(CurrentLayout(app), Shown(AnchoredLayout(ClientSize(app.Form), 192))) << "client " << ClientSize(app.Form);
}

}  // namespace
