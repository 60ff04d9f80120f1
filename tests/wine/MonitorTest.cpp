// The window on a monitor whose density is not the system's: a laptop at 200 % beside a screen
// at 100 %; opened there, moved there, and taken through runs of moves in each window state.
// Wine gives every monitor the system's density, so the probe makes the program see
// another one from its entry point on, and the moves between monitors are the system's
// WM_DPICHANGED with the density the probe answers changed first. Each case runs on each
// Windows the program must handle: Windows 10 and 11 refusing or granting a frame at the
// monitor's density, and Windows 8.1, which knows only the monitor's density. Wine draws the
// frame at the system's density whatever the program asks for; where the frame is granted,
// the probe answers for it as the frame of the window's density, so every size here comes
// from the frame the window really has.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Driver.h"
#include "SimulatedSystems.h"

using namespace driver;
using simulated::kFrameRefused;
using simulated::kFrameScaled;
using simulated::kSystems;
using simulated::System;

namespace {

constexpr int kSystemPpi = ANCHORFORM_WINE_DPI;

Extent SizeAt(int ppi, expectations::ClientSize at96) { return FromShared(expectations::At(ppi, at96)); }
Extent ExtentOf(SIZE size) { return {size.cx, size.cy}; }

// The monitors the window starts on, none of them at the system's density.
std::vector<int> StartMonitors() { return kSystemPpi == 96 ? std::vector{144, 192} : std::vector{96}; }
// Where it moves from there: another density again.
constexpr int kMovedPpi = 144;
int MovedFrom(int start) { return start == kMovedPpi ? 192 : kMovedPpi; }

class OnAMonitor : public ::testing::Test {
protected:
    void Start(int ppi, SimulatedSystem system) { app = RunningForm::StartOnMonitor(WinePath(ANCHORFORM_EXE), ppi, system); }
    void TearDown() override {
        if (app.Form) {
            EXPECT_EQ(app.Close(), 0u);
        }
    }

    // The layout the anchors give the client area the window has now, at `ppi`, in a form
    // that opened at `openedAt`.
    void ExpectAnchoredAt(int ppi, int openedAt, const char* when) const {
        ASSERT_TRUE(Answers(app.Form));
        const Extent client = ClientSize(app.Form);
        EXPECT_EQ(CurrentLayout(app), Shown(FromShared(expectations::RescaledLayout({client.Width, client.Height}, ppi, openedAt))))
            << when << ", client " << client;
    }

    // The design size in inches on that monitor, set by the window's frame as it is: the
    // design layout there, every margin at that density.
    void ExpectDesignAfterResizeAt(int ppi, int openedAt) const {
        SetClientSize(app.Form, SizeAt(ppi, expectations::DesignClient));
        ASSERT_EQ(ClientSize(app.Form), SizeAt(ppi, expectations::DesignClient));
        ExpectAnchoredAt(ppi, openedAt, "resized to the design size");
    }

    void ExpectFontAt(int ppi, const char* when) const {
        for (HWND control : {app.Memo, app.Button, app.Edit}) {
            const auto font = Ask<protocol::Font>(app.Program, control);
            ASSERT_TRUE(font.Given) << when;
            EXPECT_EQ(font.Logical.lfHeight, -expectations::Scale(11, ppi, 96)) << when;
        }
    }

    bool InState(WPARAM command) const { return command == SC_MAXIMIZE ? IsZoomed(app.Form) : IsIconic(app.Form); }

    // What the system proposes for a move from `from` to `to` of a window that is not normal:
    // for a maximised window its own rectangle; for a minimised one its normal placement scaled.
    // (Wine reads another process's placement as its window rectangle; the core takes no
    // proposal but a normal window's.)
    RECT ProposalOutOfNormal(WPARAM state, int to, int from) const {
        if (state == SC_MAXIMIZE) {
            const Bounds outer = WindowBounds(app.Form);
            return {outer.Left, outer.Top, outer.Left + outer.Width, outer.Top + outer.Height};
        }
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(app.Form, &placement);
        return ScaledRect(placement.rcNormalPosition, to, from);
    }

    RunningForm app;
};

struct Opening {
    System On;
    int Ppi;
};
void PrintTo(const Opening& opening, std::ostream* out) { *out << opening.On.Name << " at " << opening.Ppi; }

std::vector<Opening> Openings() {
    std::vector<Opening> openings;
    for (const System& system : kSystems)
        for (const int ppi : StartMonitors()) openings.push_back({system, ppi});
    return openings;
}

class StartOnAMonitor : public OnAMonitor, public ::testing::WithParamInterface<Opening> {};

// The window opens with the client area and every bound of its monitor's density, and where
// the system can draw its frame at that density, the frame was asked to follow it.
TEST_P(StartOnAMonitor, ClientAndEveryBoundAreThoseOfTheMonitor) {
    const Opening opening = GetParam();
    const int ppi = opening.Ppi;
    Start(ppi, opening.On.Kind);
    EXPECT_EQ(ClientSize(app.Form), SizeAt(ppi, expectations::DesignClient));
    EXPECT_EQ(CurrentLayout(app), Shown(FromShared(expectations::DesignLayoutAt(ppi))));

    if (opening.On.Kind != SimulatedSystem::MonitorDensityOnly) {
        const auto asked = Ask<protocol::ScaledFrameRequests>(app.Program);
        EXPECT_GE(asked.Count, 1);
        EXPECT_EQ(asked.LastWindow, app.Form);
    }
    ExpectDesignAfterResizeAt(ppi, ppi);
}

INSTANTIATE_TEST_SUITE_P(System, StartOnAMonitor, ::testing::ValuesIn(Openings()),
                         [](const ::testing::TestParamInfo<Opening>& opening) {
                             return std::string(opening.param.On.Name) + "Monitor" + std::to_string(opening.param.Ppi);
                         });

// The caption's and the task switcher's icons. Where the system draws the frame at the
// monitor's density, they are MAINICON at that density's sizes, at start and after a move;
// where it draws it at the system's (Wine's own answer), the window shows its class's icons,
// made at the system's sizes, and is given none of its own.
class IconsOnAMonitor : public OnAMonitor, public ::testing::WithParamInterface<System> {
protected:
    void ExpectIconsFor(int ppi, const char* when) const {
        const bool frameScales = GetParam().Kind == SimulatedSystem::FrameScaled;
        auto metric = [&](int index) { return frameScales ? GetSystemMetricsForDpi(index, static_cast<UINT>(ppi)) : 0; };
        const auto icons = Ask<protocol::WindowIcons>(app.Program, app.Form);
        EXPECT_EQ(ExtentOf(icons.Small), (Extent{metric(SM_CXSMICON), metric(SM_CYSMICON)})) << when;
        EXPECT_EQ(ExtentOf(icons.Big), (Extent{metric(SM_CXICON), metric(SM_CYICON)})) << when;
    }
};

TEST_P(IconsOnAMonitor, FollowTheMonitorWhereTheFrameScales) {
    const int from = StartMonitors().front(), to = MovedFrom(from);
    Start(from, GetParam().Kind);
    ExpectIconsFor(from, "at start");
    ASSERT_TRUE(MoveToMonitor(app, to, ScaledWindowRect(app.Form, to, from), GetParam().Kind));
    ExpectIconsFor(to, "after the move");
}

INSTANTIATE_TEST_SUITE_P(System, IconsOnAMonitor, ::testing::Values(kFrameRefused, kFrameScaled),
                         [](const ::testing::TestParamInfo<System>& system) { return std::string(system.param.Name); });

// The window moves to a monitor of yet another density in each state it can be in.
struct StateAtTheMove {
    const char* Name;
    WPARAM Command;  // the system menu command that puts it there; 0 for none
};
struct Move {
    System On;
    int From;
    StateAtTheMove State;
};
void PrintTo(const Move& move, std::ostream* out) { *out << move.On.Name << ", " << move.State.Name << " from " << move.From; }

std::vector<Move> Moves() {
    const StateAtTheMove states[] = {{"Normal", 0}, {"Maximised", SC_MAXIMIZE}, {"Minimised", SC_MINIMIZE}};
    std::vector<Move> moves;
    for (const System& system : kSystems)
        for (const int from : StartMonitors())
            for (const StateAtTheMove& state : states) moves.push_back({system, from, state});
    return moves;
}

class MoveToAMonitor : public OnAMonitor, public ::testing::WithParamInterface<Move> {
protected:
    // What the system proposes: the window rectangle scaled, frame and all; for a maximised
    // window its own rectangle; for a minimised one its normal placement scaled.
    RECT Proposal(const Move& move, int to) const {
        if (move.State.Command) return ProposalOutOfNormal(move.State.Command, to, move.From);
        return ScaledWindowRect(app.Form, to, move.From);
    }
};

// The window takes the proposal in a normal state; in every state the margins are the new
// density's at once, after restoring, and after a resize there.
TEST_P(MoveToAMonitor, MarginsFollowTheNewDensity) {
    const Move move = GetParam();
    const int to = MovedFrom(move.From);
    Start(move.From, move.On.Kind);
    SetClientSize(app.Form, SizeAt(move.From, expectations::BeforeMinimise));
    if (move.State.Command) {
        SystemCommand(app.Form, move.State.Command);
        ASSERT_TRUE(InState(move.State.Command));
    }
    const RECT proposal = Proposal(move, to);
    ASSERT_TRUE(MoveToMonitor(app, to, proposal, move.On.Kind));

    if (!move.State.Command) {
        EXPECT_EQ(WindowBounds(app.Form),
                  (Bounds{proposal.left, proposal.top, proposal.right - proposal.left, proposal.bottom - proposal.top}));
    }
    if (move.State.Command != SC_MINIMIZE) ExpectAnchoredAt(to, move.From, "after the move");
    if (move.State.Command) {
        SystemCommand(app.Form, SC_RESTORE);
        ASSERT_FALSE(InState(move.State.Command));
        // Restored, the window has kept its size in inches.
        EXPECT_EQ(ClientSize(app.Form), FromShared(expectations::Scale(expectations::At(move.From, expectations::BeforeMinimise), to, move.From)));
        ExpectAnchoredAt(to, move.From, "restored");
    }
    ExpectDesignAfterResizeAt(to, move.From);
}

INSTANTIATE_TEST_SUITE_P(System, MoveToAMonitor, ::testing::ValuesIn(Moves()),
                         [](const ::testing::TestParamInfo<Move>& move) {
                             return std::string(move.param.On.Name) + move.param.State.Name + "From" +
                                    std::to_string(move.param.From);
                         });

// ---- runs of density changes, as a laptop docked and undocked makes them ----

// A step of a run: a move to a monitor of `Ppi`, or (no density) the user resizing the window
// to `ResizedTo` where it is.
struct RunStep {
    int Ppi = 0;
    expectations::ClientSize ResizedTo{};
};
std::ostream& operator<<(std::ostream& out, const RunStep& step) {
    if (step.Ppi) return out << "to " << step.Ppi;
    return out << "resized to " << step.ResizedTo;
}

struct Run {
    const char* Name;
    expectations::ClientSize Start;  // at the design density, the same in inches at StartPpi
    std::vector<RunStep> Steps;
    bool NormalOnly = false;  // a resize by the user needs a normal window
    int StartPpi = expectations::DesignPpi;  // the monitor the window opens on
};

std::vector<Run> Runs() {
    std::vector<RunStep> tenTrips;
    const int away[] = {120, 144, 168, 192};
    for (int trip = 0; trip < 10; ++trip) {
        tenTrips.push_back({away[trip % 4]});
        tenTrips.push_back({expectations::DesignPpi});
    }
    return {
        {"OneChange", expectations::BeforeMinimise, {{144}}},
        {"ThereAndBack", {700, 400}, {{144}, {96}}},
        // Chained: 554 x 306 at 120 is 693 x 383, so 832 x 460 at 144, not the 831 x 459 of one step.
        {"TwoInARow", expectations::DesignClient, {{120}, {144}}},
        {"ThroughTwoAndBack", expectations::DesignClient, {{144}, {120}, {96}}},
        // Half pixels on the way out (437.5 at 120, 612.5 at 168) that must round back.
        {"TenRoundTrips", expectations::BeforeMaximise, tenTrips},
        {"ResizedBetween", expectations::BeforeMinimise, {{144}, {0, {1000, 600}}, {192}}, true},
        // Opened above the design density and taken down: 831 x 459 at 144 is 692.5 x 382.5 at 120.
        {.Name = "TwoDownInARow", .Start = expectations::DesignClient, .Steps = {{144}, {120}}, .StartPpi = 192},
        {.Name = "DownAndBackUp", .Start = expectations::BeforeMaximise, .Steps = {{96}, {168}}, .StartPpi = 168},
    };
}

struct RunInAState {
    System On;
    StateAtTheMove State;
    Run Changes;
};
void PrintTo(const RunInAState& row, std::ostream* out) { *out << row.On.Name << ", " << row.State.Name << ", " << row.Changes.Name; }

std::vector<RunInAState> RunsInEachState() {
    const StateAtTheMove states[] = {{"Normal", 0}, {"Maximised", SC_MAXIMIZE}, {"Minimised", SC_MINIMIZE}};
    std::vector<RunInAState> rows;
    for (const System& system : kSystems)
        for (const StateAtTheMove& state : states)
            for (const Run& run : Runs())
                if (!run.NormalOnly || !state.Command) rows.push_back({system, state, run});
    return rows;
}

class DensityRun : public OnAMonitor, public ::testing::WithParamInterface<RunInAState> {
protected:
    // What the system proposes for a move from `from` to `to`: for a normal window its client
    // area the same in inches inside the frame it has (Wine draws one frame at every density),
    // so that the size a normal run implies is known; for a maximised window its own
    // rectangle; for a minimised one its normal placement scaled.
    RECT Proposal(WPARAM state, int to, int from) const {
        if (state) return ProposalOutOfNormal(state, to, from);
        return SuggestedRect(app.Form, to, from);
    }
};

// The window keeps its normal client size in inches through every move, rounded at each
// step; a normal one takes each proposal. Restored at the end, it has that size exactly,
// with the anchored margins of the last density.
TEST_P(DensityRun, EndsAtTheSizeItImplies) {
    const RunInAState& row = GetParam();
    const WPARAM state = row.State.Command;
    const int openedAt = row.Changes.StartPpi;
    Start(openedAt, row.On.Kind);
    expectations::ClientSize implied = expectations::At(openedAt, row.Changes.Start);
    SetClientSize(app.Form, FromShared(implied));
    ASSERT_EQ(ClientSize(app.Form), FromShared(implied));
    if (state) {
        SystemCommand(app.Form, state);
        ASSERT_TRUE(InState(state));
    }
    const Extent maximised = ClientSize(app.Form);
    int ppi = openedAt;
    for (std::size_t i = 0; i < row.Changes.Steps.size(); ++i) {
        const RunStep& step = row.Changes.Steps[i];
        std::ostringstream what;
        what << "step " << i + 1 << " of " << row.Changes.Steps.size() << ", " << step;
        SCOPED_TRACE(what.str());
        if (step.Ppi) {
            const RECT proposal = Proposal(state, step.Ppi, ppi);
            ASSERT_TRUE(MoveToMonitor(app, step.Ppi, proposal, row.On.Kind));
            implied = expectations::Scale(implied, step.Ppi, ppi);
            ppi = step.Ppi;
            if (state) {
                EXPECT_TRUE(InState(state));
            } else {
                EXPECT_EQ(WindowBounds(app.Form),
                          (Bounds{proposal.left, proposal.top, proposal.right - proposal.left, proposal.bottom - proposal.top}));
            }
            ExpectFontAt(ppi, "after the move");
        } else {
            SetClientSize(app.Form, FromShared(step.ResizedTo));
            implied = step.ResizedTo;
        }
        if (state != SC_MINIMIZE) {
            // A maximised window keeps the screen's client area; a normal one has the run's.
            EXPECT_EQ(ClientSize(app.Form), state == SC_MAXIMIZE ? maximised : FromShared(implied));
            ExpectAnchoredAt(ppi, openedAt, "after the step");
        }
        // The first wrong step says what went wrong; those after it would only repeat it.
        ASSERT_FALSE(HasFailure()) << "the run stops at its first wrong step";
    }
    if (state) {
        SystemCommand(app.Form, SC_RESTORE);
        ASSERT_FALSE(InState(state));
    }
    EXPECT_EQ(ClientSize(app.Form), FromShared(implied)) << "at the end, normal";
    ExpectAnchoredAt(ppi, openedAt, "at the end, normal");
    ExpectFontAt(ppi, "at the end, normal");
    ExpectDesignAfterResizeAt(ppi, openedAt);
}

INSTANTIATE_TEST_SUITE_P(System, DensityRun, ::testing::ValuesIn(RunsInEachState()),
                         [](const ::testing::TestParamInfo<RunInAState>& row) {
                             return std::string(row.param.On.Name) + row.param.State.Name + row.param.Changes.Name;
                         });

// ---- a window the system restores at a size of its own ----

// The size a move decided while the window was maximised or minimised is more than the system
// lets a window be, and the system restores it at the size it allows, as Windows clamps a
// window to its tracking limits (WM_GETMINMAXINFO): larger than the screen, or narrower than
// a window with a caption can be.
enum class Beyond { TheScreen, TheNarrowest };
struct SystemsSize {
    const char* Name;
    Beyond Limit;
    int From, To;
};
constexpr SystemsSize kSystemsSizes[] = {
    {"LargerThanTheScreen", Beyond::TheScreen, 96, 192},
    {"NarrowerThanAWindowCanBe", Beyond::TheNarrowest, 192, 96},
};

struct RestoreAtTheSystemsSize {
    System On;
    StateAtTheMove State;
    SystemsSize Size;
};
void PrintTo(const RestoreAtTheSystemsSize& row, std::ostream* out) { *out << row.On.Name << ", " << row.State.Name << ", " << row.Size.Name; }

std::vector<RestoreAtTheSystemsSize> RestoresAtTheSystemsSize() {
    const StateAtTheMove states[] = {{"Maximised", SC_MAXIMIZE}, {"Minimised", SC_MINIMIZE}};
    std::vector<RestoreAtTheSystemsSize> rows;
    for (const System& system : kSystems)
        for (const StateAtTheMove& state : states)
            for (const SystemsSize& size : kSystemsSizes) rows.push_back({system, state, size});
    return rows;
}

class RestoredAtTheSystemsSize : public OnAMonitor, public ::testing::WithParamInterface<RestoreAtTheSystemsSize> {
protected:
    // Where the window starts, normal: a size that the move takes beyond the limit.
    Extent StartSize(Beyond limit) const {
        if (limit == Beyond::TheScreen) return {1000, 700};
        return {GetSystemMetrics(SM_CXMINTRACK) - FrameSize(app.Form).Width + 20, 400};
    }
};

// Restored, the window keeps the size the system gave it, laid out for it at the new density,
// and a later resize is laid out as any other.
TEST_P(RestoredAtTheSystemsSize, KeepsItLaidOutForIt) {
    const RestoreAtTheSystemsSize& row = GetParam();
    const int from = row.Size.From, to = row.Size.To;
    Start(from, row.On.Kind);
    const Extent start = StartSize(row.Size.Limit);
    SetClientSize(app.Form, start);
    ASSERT_EQ(ClientSize(app.Form), start);
    const Extent implied = FromShared(expectations::Scale(expectations::ClientSize{start.Width, start.Height}, to, from));
    const Extent allowed = AllowedClientSize(implied, FrameSize(app.Form));
    ASSERT_NE(allowed, implied) << "the system would restore the window at the size the move implies";

    SystemCommand(app.Form, row.State.Command);
    ASSERT_TRUE(InState(row.State.Command));
    ASSERT_TRUE(MoveToMonitor(app, to, ProposalOutOfNormal(row.State.Command, to, from), row.On.Kind));
    SystemCommand(app.Form, SC_RESTORE);
    ASSERT_FALSE(InState(row.State.Command));

    EXPECT_EQ(ClientSize(app.Form), allowed) << "the move implied " << implied;
    ExpectAnchoredAt(to, from, "restored at the system's size");
    ExpectDesignAfterResizeAt(to, from);
}

INSTANTIATE_TEST_SUITE_P(System, RestoredAtTheSystemsSize, ::testing::ValuesIn(RestoresAtTheSystemsSize()),
                         [](const ::testing::TestParamInfo<RestoreAtTheSystemsSize>& row) {
                             return std::string(row.param.On.Name) + row.param.State.Name + row.param.Size.Name;
                         });

// A window opened on a monitor and one moved there from the design density come to the same
// client size, layout and font: the way there leaves nothing behind.
class StartedOrMovedThere : public OnAMonitor, public ::testing::WithParamInterface<Opening> {};

TEST_P(StartedOrMovedThere, AreAlike) {
    const Opening there = GetParam();
    Start(expectations::DesignPpi, there.On.Kind);
    ASSERT_TRUE(MoveToMonitor(app, there.Ppi, SuggestedRect(app.Form, there.Ppi, expectations::DesignPpi), there.On.Kind));
    RunningForm opened = RunningForm::StartOnMonitor(WinePath(ANCHORFORM_EXE), there.Ppi, there.On.Kind);

    EXPECT_EQ(ClientSize(app.Form), ClientSize(opened.Form));
    EXPECT_EQ(CurrentLayout(app), CurrentLayout(opened));
    for (const auto& [moved, started] : {std::pair{app.Memo, opened.Memo}, {app.Button, opened.Button}, {app.Edit, opened.Edit}}) {
        const auto movedFont = Ask<protocol::Font>(app.Program, moved), startedFont = Ask<protocol::Font>(opened.Program, started);
        ASSERT_TRUE(movedFont.Given && startedFont.Given);
        EXPECT_EQ(movedFont.Logical.lfHeight, startedFont.Logical.lfHeight);
    }
    EXPECT_EQ(opened.Close(), 0u);
}

std::vector<Opening> AwayFromTheDesign() {
    std::vector<Opening> openings;
    for (const System& system : kSystems)
        for (const int ppi : {144, 192}) openings.push_back({system, ppi});
    return openings;
}

INSTANTIATE_TEST_SUITE_P(System, StartedOrMovedThere, ::testing::ValuesIn(AwayFromTheDesign()),
                         [](const ::testing::TestParamInfo<Opening>& opening) {
                             return std::string(opening.param.On.Name) + "Monitor" + std::to_string(opening.param.Ppi);
                         });

}  // namespace
