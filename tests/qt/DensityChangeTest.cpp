// The desktop's settings daemon changes the density (Xft/DPI) under the running program, in
// each state its window can be in: the controls, their margins and the font follow, at once
// and after restoring, and a later resize keeps the new density's margins.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include "Driver.h"

using namespace xdriver;
using expectations::AnchoredLayout;
using expectations::At;

namespace {

class DensityChange : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(app.Close(), 0); }

    // Waits until the window has settled at `client` laid out at `ppi`, then checks it.
    void ExpectSettled(ClientSize client, int ppi) {
        const ShownLayout expected = AsShown(AnchoredLayout(client, ppi));
        WaitUntil([&] { return app.Client() == client && app.Layout() == expected; });
        EXPECT_EQ(app.Client(), client);
        EXPECT_EQ(app.Layout(), expected);
    }
    // Back to the design size in inches: the design layout at that density.
    void ExpectDesignAfterResizeAt(int ppi) {
        const ShownLayout design = AsShown(expectations::DesignLayoutAt(ppi));
        app.ResizeAndSettle(At(ppi, expectations::DesignClient), design);
        EXPECT_EQ(app.Client(), At(ppi, expectations::DesignClient));
        EXPECT_EQ(app.Layout(), design);
    }
    void Resize(ClientSize client, int ppi) {
        app.ResizeAndSettle(client, AsShown(AnchoredLayout(client, ppi)));
        ASSERT_EQ(app.Layout(), AsShown(AnchoredLayout(client, ppi)));
    }

    Session session{96, /*settingsDaemon=*/true};
    RunningForm app{session, ANCHORFORM_PROGRAM};
};

TEST_F(DensityChange, DoubledAndBackKeepsTheClientAreaInInches) {
    ExpectSettled(expectations::DesignClient, 96);
    session.ChangeDensity(192);
    ExpectSettled(At(192, expectations::DesignClient), 192);
    for (const expectations::Row& step : expectations::HandResizes192) {
        SCOPED_TRACE(step.Name);
        app.ResizeAndSettle(step.Client, AsShown(step.Layout));
        EXPECT_EQ(app.Layout(), AsShown(step.Layout));
    }
    // Back at 96 from the window last resized to 600 x 400.
    session.ChangeDensity(96);
    ExpectSettled({300, 200}, 96);
}

TEST_F(DensityChange, NormalWindowAtANonDesignSize) {
    Resize(At(96, expectations::BeforeMinimise), 96);
    session.ChangeDensity(144);
    ExpectSettled(At(144, expectations::BeforeMinimise), 144);
    EXPECT_EQ(app.Layout().Memo.Bounds.Left, 12);
    ExpectDesignAfterResizeAt(144);
}

TEST_F(DensityChange, MaximisedThenRestored) {
    Resize(At(96, expectations::BeforeMaximise), 96);
    RequestMaximised(session.X(), app.Form(), true);
    ASSERT_TRUE(WaitUntil([&] { return HasState(session.X(), app.Form(), "_NET_WM_STATE_MAXIMIZED_HORZ"); }));
    const ClientSize restored = At(96, expectations::BeforeMaximise);
    ASSERT_TRUE(WaitUntil([&] { return app.Client().Width > restored.Width && app.Client().Height > restored.Height; }));
    const ClientSize maximised = app.Client();

    session.ChangeDensity(144);
    ExpectSettled(maximised, 144);
    EXPECT_TRUE(HasState(session.X(), app.Form(), "_NET_WM_STATE_MAXIMIZED_HORZ"));

    RequestMaximised(session.X(), app.Form(), false);
    ASSERT_TRUE(WaitUntil([&] { return !HasState(session.X(), app.Form(), "_NET_WM_STATE_MAXIMIZED_HORZ"); }));
    // The restored size kept its size in inches.
    ExpectSettled(At(144, expectations::BeforeMaximise), 144);
    ExpectDesignAfterResizeAt(144);
}

// Minimised while the density changes: restored, the window has its restored size in inches
// and the new margins.
TEST_F(DensityChange, MinimisedThenRestored) {
    Resize(At(96, expectations::BeforeMinimise), 96);
    RequestIconic(session.X(), app.Form());
    ASSERT_TRUE(WaitUntil([&] { return WmState(session.X(), app.Form()) == IconicState; }));

    session.ChangeDensity(144);
    // Nothing to see of a minimised window; the program has had the change once a second
    // client of the daemon would have.
    ASSERT_TRUE(WaitUntil([&] { return app.Placed().Memo.Left == 12; })) << "the program did not take the density";

    RequestActive(session.X(), app.Form());
    ASSERT_TRUE(WaitUntil([&] { return WmState(session.X(), app.Form()) == NormalState; }));
    ExpectSettled(At(144, expectations::BeforeMinimise), 144);
    EXPECT_EQ(app.Layout().Memo.Bounds.Left, 12);
    ExpectDesignAfterResizeAt(144);
}

// 96, 150 %, 125 % and back: every step exact, and the end exactly the start.
TEST_F(DensityChange, RoundTripEndsWhereItStarted) {
    ExpectSettled(expectations::DesignClient, 96);
    const expectations::FormLayout start = app.Placed();
    for (const int ppi : {144, 120, 96}) {
        SCOPED_TRACE(ppi);
        session.ChangeDensity(ppi);
        ExpectSettled(At(ppi, expectations::DesignClient), ppi);
    }
    EXPECT_EQ(app.Placed(), start);
    ExpectDesignAfterResizeAt(96);
}

}  // namespace
