// The desktop's settings daemon changes the density (Xft/DPI) under the running program, in
// each state its window can be in: the controls, their margins and the font follow, at once
// and after restoring, and a later resize keeps the new density's margins.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <ostream>
#include <string>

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

// A window at a size of the shared table, in each state it can be in, while the density goes
// to 144 pixels per inch; then restored, and resized back to the design size in inches.
struct StateAtTheChange {
    const char* Name;
    ClientSize Before;  // at 96 pixels per inch
    // Asks the window manager for the state and waits until the window is in it; then back.
    void (*Enter)(Session& session, const RunningForm& app, ClientSize before);
    bool (*InState)(Session& session, const RunningForm& app);  // still there after the change, if asked
    void (*Leave)(Session& session, const RunningForm& app);
    // Where the window is shown as the density changes, its new layout can be waited for; a
    // minimised one shows nothing.
    bool Shown;
    bool KeepsItsClientArea;  // maximised: the screen's, whatever the density
};
void PrintTo(const StateAtTheChange& state, std::ostream* out) { *out << state.Name; }

bool Maximised(Session& session, const RunningForm& app) {
    return HasState(session.X(), app.Form(), "_NET_WM_STATE_MAXIMIZED_HORZ");
}

const StateAtTheChange kStatesAtTheChange[] = {
    {"NormalWindowAtANonDesignSize", expectations::BeforeMinimise, [](Session&, const RunningForm&, ClientSize) {},
     [](Session& session, const RunningForm& app) { return WmState(session.X(), app.Form()) == NormalState; },
     [](Session&, const RunningForm&) {}, true, false},
    {"MaximisedThenRestored", expectations::BeforeMaximise,
     [](Session& session, const RunningForm& app, ClientSize before) {
         RequestMaximised(session.X(), app.Form(), true);
         ASSERT_TRUE(WaitUntil([&] { return Maximised(session, app); }));
         ASSERT_TRUE(WaitUntil([&] { return app.Client().Width > before.Width && app.Client().Height > before.Height; }));
     },
     Maximised,
     [](Session& session, const RunningForm& app) {
         RequestMaximised(session.X(), app.Form(), false);
         ASSERT_TRUE(WaitUntil([&] { return !Maximised(session, app); }));
     },
     true, true},
    {"MinimisedThenRestored", expectations::BeforeMinimise,
     [](Session& session, const RunningForm& app, ClientSize) {
         RequestIconic(session.X(), app.Form());
         ASSERT_TRUE(WaitUntil([&] { return WmState(session.X(), app.Form()) == IconicState; }));
     },
     [](Session& session, const RunningForm& app) { return WmState(session.X(), app.Form()) == IconicState; },
     [](Session& session, const RunningForm& app) {
         RequestActive(session.X(), app.Form());
         ASSERT_TRUE(WaitUntil([&] { return WmState(session.X(), app.Form()) == NormalState; }));
     },
     false, false},
};

class DensityChangeInAState : public DensityChange, public ::testing::WithParamInterface<StateAtTheChange> {};

// The controls, their margins and the font follow at once, and after restoring; restored, the
// window has kept its size in inches.
TEST_P(DensityChangeInAState, LayoutFollows) {
    const StateAtTheChange& state = GetParam();
    const ClientSize before = At(96, state.Before);
    Resize(before, 96);
    ASSERT_NO_FATAL_FAILURE(state.Enter(session, app, before));
    const ClientSize entered = app.Client();

    session.ChangeDensity(144);
    if (state.Shown) {
        ExpectSettled(state.KeepsItsClientArea ? entered : At(144, state.Before), 144);
        EXPECT_EQ(app.Layout().Memo.Bounds.Left, 12);
    } else {
        // Nothing to see of a minimised window; the program has had the change once a second
        // client of the daemon would have.
        ASSERT_TRUE(WaitUntil([&] { return app.Placed().Memo.Left == 12; })) << "the program did not take the density";
    }
    if (state.InState) {
        EXPECT_TRUE(state.InState(session, app)) << "WM_STATE " << WmState(session.X(), app.Form());
    }

    ASSERT_NO_FATAL_FAILURE(state.Leave(session, app));
    ExpectSettled(At(144, state.Before), 144);
    EXPECT_EQ(app.Layout().Memo.Bounds.Left, 12);
    ExpectDesignAfterResizeAt(144);
}

INSTANTIATE_TEST_SUITE_P(States, DensityChangeInAState, ::testing::ValuesIn(kStatesAtTheChange),
                         [](const ::testing::TestParamInfo<StateAtTheChange>& state) { return std::string(state.param.Name); });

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
