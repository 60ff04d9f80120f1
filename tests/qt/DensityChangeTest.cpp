// The desktop's settings daemon changes the density (Xft/DPI) under the running program, in
// runs of changes (once, there and back, twice in a row, ten round trips, a resize between)
// in each state its window can be in: the controls, their margins and the font follow, at once
// and after restoring, the window ends at the size the run implies, and a later resize keeps
// the new density's margins.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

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

// A window at a size of the shared table (not the design's), in each state it can be in, while
// the density changes; then restored, and resized back to the design size in inches.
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

bool Maximised(Session& session, const RunningForm& app) {
    return HasState(session.X(), app.Form(), "_NET_WM_STATE_MAXIMIZED_HORZ");
}

const StateAtTheChange kStatesAtTheChange[] = {
    {"Normal", expectations::BeforeMinimise, [](Session&, const RunningForm&, ClientSize) {},
     [](Session& session, const RunningForm& app) { return WmState(session.X(), app.Form()) == NormalState; },
     [](Session&, const RunningForm&) {}, true, false},
    {"Maximised", expectations::BeforeMaximise,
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
    {"Minimised", expectations::BeforeMinimise,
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

// A run of density changes from 96, as docking and undocking a laptop makes them.
struct Changes {
    const char* Name;
    std::vector<int> Ppis;  // in turn
    // Where given, the user resizes the normal window to this (at the first change's density)
    // between the first change and the next.
    std::optional<ClientSize> ResizedAfterFirst;
};

std::vector<int> RoundTrips(int ppi, int times) {
    std::vector<int> ppis;
    for (int i = 0; i < times; ++i) ppis.insert(ppis.end(), {ppi, 96});
    return ppis;
}

struct RunInAState {
    const StateAtTheChange* State;
    Changes Run;
};
void PrintTo(const RunInAState& row, std::ostream* out) { *out << row.State->Name << row.Run.Name; }

std::vector<RunInAState> RunsInEachState() {
    const Changes runs[] = {
        {"OneChange", {144}, {}},
        {"ThereAndBack", {144, 96}, {}},
        {"TwoChangesInARow", {144, 192}, {}},
        {"TenRoundTrips", RoundTrips(144, 10), {}},
    };
    std::vector<RunInAState> rows;
    for (const StateAtTheChange& state : kStatesAtTheChange)
        for (const Changes& run : runs) rows.push_back({&state, run});
    // An odd size at 144, so that the way back rounds.
    rows.push_back({&kStatesAtTheChange[0], {"ResizedBetweenTwoChanges", {144, 96}, ClientSize{1001, 601}}});
    return rows;
}

class DensityRun : public DensityChange, public ::testing::WithParamInterface<RunInAState> {};

// The controls, their margins and the font follow each change at once, and after restoring.
// Restored, the window has the normal size the run implies: its size in inches kept through
// every change, each change scaling it from the last, rounded as the program rounds.
TEST_P(DensityRun, EndsAtTheSizeItImplies) {
    const StateAtTheChange& state = *GetParam().State;
    const Changes& run = GetParam().Run;
    ClientSize normal = state.Before;
    Resize(normal, 96);
    ASSERT_NO_FATAL_FAILURE(state.Enter(session, app, normal));
    const ClientSize entered = app.Client();

    int ppi = 96;
    std::string path = "96";
    for (std::size_t i = 0; i < run.Ppis.size(); ++i) {
        const int next = run.Ppis[i];
        SCOPED_TRACE("change " + std::to_string(i + 1) + ", " + std::to_string(ppi) + " to " + std::to_string(next));
        session.ChangeDensity(next);
        normal = expectations::Scale(normal, next, ppi);
        ppi = next;
        path += " to " + std::to_string(ppi);
        if (state.Shown) {
            ExpectSettled(state.KeepsItsClientArea ? entered : normal, ppi);
        } else {
            // Nothing to see of a minimised window; the program has had the change once its
            // controls are placed at the new density's margin.
            const int margin = AnchoredLayout(normal, ppi).Memo.Left;
            ASSERT_TRUE(WaitUntil([&] { return app.Placed().Memo.Left == margin; })) << "the program did not take the density";
        }
        if (state.InState) {
            EXPECT_TRUE(state.InState(session, app)) << "WM_STATE " << WmState(session.X(), app.Form());
        }
        if (i == 0 && run.ResizedAfterFirst) {
            normal = *run.ResizedAfterFirst;
            Resize(normal, ppi);
        }
    }

    SCOPED_TRACE("restored after " + path);
    ASSERT_NO_FATAL_FAILURE(state.Leave(session, app));
    ExpectSettled(normal, ppi);
    ExpectDesignAfterResizeAt(ppi);
}

INSTANTIATE_TEST_SUITE_P(States, DensityRun, ::testing::ValuesIn(RunsInEachState()),
                         [](const ::testing::TestParamInfo<RunInAState>& row) {
                             return std::string(row.param.State->Name) + row.param.Run.Name;
                         });

// What a form shows once it has settled at the design size in inches at `ppi`.
struct Settled {
    ClientSize Client;
    FormLayout Placed;
};
Settled SettledAtTheDesign(const RunningForm& app, int ppi) {
    const ClientSize client = At(ppi, expectations::DesignClient);
    const ShownLayout layout = AsShown(expectations::DesignLayoutAt(ppi));
    WaitUntil([&] { return app.Client() == client && app.Layout() == layout; });
    return {app.Client(), app.Placed()};
}

class StartedOrChanged : public ::testing::TestWithParam<int> {};

// A window started at a density and one changed to it from 96 come to the same size and
// layout, the design's in inches.
TEST_P(StartedOrChanged, ComeToTheSameSizeAndLayout) {
    const int ppi = GetParam();
    Settled started, changed;
    {
        Session session{ppi, /*settingsDaemon=*/true};
        RunningForm app{session, ANCHORFORM_PROGRAM};
        started = SettledAtTheDesign(app, ppi);
        EXPECT_EQ(app.Close(), 0);
    }
    {
        Session session{96, /*settingsDaemon=*/true};
        RunningForm app{session, ANCHORFORM_PROGRAM};
        SettledAtTheDesign(app, 96);
        session.ChangeDensity(ppi);
        changed = SettledAtTheDesign(app, ppi);
        EXPECT_EQ(app.Close(), 0);
    }
    EXPECT_EQ(started.Client, At(ppi, expectations::DesignClient));
    EXPECT_EQ(started.Placed, expectations::DesignLayoutAt(ppi));
    EXPECT_EQ(changed.Client, started.Client) << "changed to " << ppi << " from 96";
    EXPECT_EQ(changed.Placed, started.Placed) << "changed to " << ppi << " from 96";
}

INSTANTIATE_TEST_SUITE_P(CommonScales, StartedOrChanged, ::testing::Values(120, 144, 168, 192),
                         [](const ::testing::TestParamInfo<int>& ppi) { return "At" + std::to_string(ppi.param); });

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
