// The desktop's settings daemon changes the density (Xft/DPI) under the running program, in
// runs of changes (once, there and back, twice in a row, ten round trips, a resize between)
// in each state its window can be in under openbox and under GNOME's mutter: the controls,
// their margins and the font follow, at once and after restoring, the window ends at the size
// the run implies, and a later resize keeps the new density's margins. A change of state and
// one of density in the same instant give the same; a density refused is reported once.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include "Driver.h"

using namespace xdriver;
using expectations::AnchoredLayout;
using expectations::At;

namespace {

class DensityChange : public ::testing::Test {
protected:
    explicit DensityChange(WindowManager manager = WindowManager::Openbox) : session{96, /*settingsDaemon=*/true, manager} {}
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

    Session session;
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

// How the window stands, as the window manager says in _NET_WM_STATE and WM_STATE.
enum class Shape { Normal, Maximised, MaximisedVertically, MaximisedHorizontally, FullScreen, Minimised };

const char* NameOf(Shape shape) {
    constexpr const char* names[] = {"normal", "maximised", "maximised vertically", "maximised horizontally", "full screen",
                                     "minimised"};
    return names[static_cast<int>(shape)];
}

bool IsIn(Session& session, const RunningForm& app, Shape shape) {
    ::Display* x = session.X();
    const bool vertical = HasState(x, app.Form(), "_NET_WM_STATE_MAXIMIZED_VERT");
    const bool horizontal = HasState(x, app.Form(), "_NET_WM_STATE_MAXIMIZED_HORZ");
    const bool fullScreen = HasState(x, app.Form(), "_NET_WM_STATE_FULLSCREEN");
    const bool shown = WmState(x, app.Form()) == NormalState;
    switch (shape) {
    case Shape::Normal: return shown && !vertical && !horizontal && !fullScreen;
    case Shape::Maximised: return shown && vertical && horizontal && !fullScreen;
    case Shape::MaximisedVertically: return shown && vertical && !horizontal && !fullScreen;
    case Shape::MaximisedHorizontally: return shown && horizontal && !vertical && !fullScreen;
    // Openbox drops the maximised axes from the list while a window is full screen; mutter keeps them.
    case Shape::FullScreen: return shown && fullScreen;
    case Shape::Minimised: return WmState(x, app.Form()) == IconicState;
    }
    return false;
}

// What the window manager says of the window now, for a failure's message.
std::string Described(Session& session, const RunningForm& app) {
    std::string text = "WM_STATE " + std::to_string(WmState(session.X(), app.Form())) + ", _NET_WM_STATE";
    constexpr std::string_view prefix = "_NET_WM_STATE_";
    for (const ::Atom atom : AtomProperty(session.X(), app.Form(), "_NET_WM_STATE")) {
        char* name = XGetAtomName(session.X(), atom);
        std::string_view shown = name ? name : "?";
        if (shown.starts_with(prefix)) shown.remove_prefix(prefix.size());
        text += " " + std::string(shown);
        if (name) XFree(name);
    }
    return text + ", client " + std::to_string(app.Client().Width) + "x" + std::to_string(app.Client().Height);
}

// Whose one axis of the window's size is in a state.
enum class Extent {
    Normal,    // the normal size's: it follows every density change
    Kept,      // the window manager's, the same at every density: a maximised axis, full screen
    Managers,  // the window manager's, which it may change as the window asks for another size (a tile's width)
};

// One thing the user does to the window through the window manager, and the state it leads to.
struct Step {
    const char* Name;
    void (*Ask)(Session& session, const RunningForm& app);
    Shape Reached;
    Extent Width, Height;
};

void PressSuperWith(Session& session, const RunningForm& app, unsigned long key) {
    // A shortcut of the window manager's acts on the window that has the focus.
    RequestActive(session.X(), app.Form());
    ASSERT_TRUE(WaitUntil([&] {
        const auto active = CardinalProperty(session.X(), session.Root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return !active.empty() && static_cast<::Window>(active[0]) == app.Form();
    })) << "the window manager did not activate the window";
    PressChord(session.X(), {XK_Super_L, key});
}

const Step kMaximise{"maximise", [](Session& s, const RunningForm& a) { RequestMaximised(s.X(), a.Form(), true); },
                     Shape::Maximised, Extent::Kept, Extent::Kept};
const Step kRestore{"restore", [](Session& s, const RunningForm& a) { RequestMaximised(s.X(), a.Form(), false); }, Shape::Normal,
                    Extent::Normal, Extent::Normal};
const Step kFullScreen{"full screen", [](Session& s, const RunningForm& a) { RequestState(s.X(), a.Form(), true, "FULLSCREEN"); },
                       Shape::FullScreen, Extent::Kept, Extent::Kept};
const Step kLeaveFullScreen{"leave full screen",
                            [](Session& s, const RunningForm& a) { RequestState(s.X(), a.Form(), false, "FULLSCREEN"); },
                            Shape::Normal, Extent::Normal, Extent::Normal};
// Leaving full screen back to the maximised state that was under it.
const Step kLeaveFullScreenToMaximised{kLeaveFullScreen.Name, kLeaveFullScreen.Ask, Shape::Maximised, Extent::Kept, Extent::Kept};
const Step kMinimise{"minimise", [](Session& s, const RunningForm& a) { RequestIconic(s.X(), a.Form()); }, Shape::Minimised,
                     Extent::Normal, Extent::Normal};
const Step kUnminimise{"activate", [](Session& s, const RunningForm& a) { RequestActive(s.X(), a.Form()); }, Shape::Normal,
                       Extent::Normal, Extent::Normal};
// One axis, as a pager asks.
const Step kMaximiseVertically{"maximise vertically",
                               [](Session& s, const RunningForm& a) { RequestState(s.X(), a.Form(), true, "MAXIMIZED_VERT"); },
                               Shape::MaximisedVertically, Extent::Normal, Extent::Kept};
const Step kRestoreVertically{"restore vertically",
                              [](Session& s, const RunningForm& a) { RequestState(s.X(), a.Form(), false, "MAXIMIZED_VERT"); },
                              Shape::Normal, Extent::Normal, Extent::Normal};
const Step kMaximiseHorizontally{"maximise horizontally",
                                 [](Session& s, const RunningForm& a) { RequestState(s.X(), a.Form(), true, "MAXIMIZED_HORZ"); },
                                 Shape::MaximisedHorizontally, Extent::Kept, Extent::Normal};
const Step kRestoreHorizontally{"restore horizontally",
                                [](Session& s, const RunningForm& a) { RequestState(s.X(), a.Form(), false, "MAXIMIZED_HORZ"); },
                                Shape::Normal, Extent::Normal, Extent::Normal};
// Openbox's maximise button: the middle button maximises vertically, the right one
// horizontally, each again to restore.
void ClickTheMaximiseButton(Session& session, const RunningForm& app, unsigned button) {
    const std::optional<Box> at = OpenboxMaximiseButton(session.X(), app.Form());
    ASSERT_TRUE(at) << "openbox's maximise button was not found";
    Click(session.X(), session.Root(), at->Left + at->Width / 2, at->Top + at->Height / 2, button);
}
const Step kMiddleClickTheMaximiseButton{"middle click on the maximise button",
                                         [](Session& s, const RunningForm& a) { ClickTheMaximiseButton(s, a, Button2); },
                                         Shape::MaximisedVertically, Extent::Normal, Extent::Kept};
const Step kMiddleClickTheMaximiseButtonAgain{kMiddleClickTheMaximiseButton.Name, kMiddleClickTheMaximiseButton.Ask, Shape::Normal,
                                              Extent::Normal, Extent::Normal};
const Step kRightClickTheMaximiseButton{"right click on the maximise button",
                                        [](Session& s, const RunningForm& a) { ClickTheMaximiseButton(s, a, Button3); },
                                        Shape::MaximisedHorizontally, Extent::Kept, Extent::Normal};
const Step kRightClickTheMaximiseButtonAgain{kRightClickTheMaximiseButton.Name, kRightClickTheMaximiseButton.Ask, Shape::Normal,
                                             Extent::Normal, Extent::Normal};
// Mutter's halves of the screen (Super+Left and Super+Right, again to leave): maximised vertically
// as _NET_WM_STATE says, as wide as the tile.
const Step kTileLeft{"tile to the left half", [](Session& s, const RunningForm& a) { PressSuperWith(s, a, XK_Left); },
                     Shape::MaximisedVertically, Extent::Managers, Extent::Kept};
const Step kUntileLeft{"untile from the left", [](Session& s, const RunningForm& a) { PressSuperWith(s, a, XK_Left); }, Shape::Normal,
                       Extent::Normal, Extent::Normal};
const Step kTileRight{"tile to the right half", [](Session& s, const RunningForm& a) { PressSuperWith(s, a, XK_Right); },
                      Shape::MaximisedVertically, Extent::Managers, Extent::Kept};
const Step kUntileRight{"untile from the right", [](Session& s, const RunningForm& a) { PressSuperWith(s, a, XK_Right); },
                        Shape::Normal, Extent::Normal, Extent::Normal};

constexpr WindowManager kBoth[] = {WindowManager::Openbox, WindowManager::Mutter};
constexpr WindowManager kOpenbox[] = {WindowManager::Openbox};
constexpr WindowManager kMutter[] = {WindowManager::Mutter};

// A window at a size of the shared table (not the design's), in one state of the window
// manager's as the density changes: the steps that lead there, and those back to normal.
struct StateAtTheChange {
    const char* Name;
    ClientSize Before;  // at 96 pixels per inch
    std::vector<Step> Enter, Leave;
    std::span<const WindowManager> Under;  // the window managers that have the state
};

const StateAtTheChange kStatesAtTheChange[] = {
    {"Normal", expectations::BeforeMinimise, {}, {}, kBoth},
    {"Maximised", expectations::BeforeMaximise, {kMaximise}, {kRestore}, kBoth},
    {"Minimised", expectations::BeforeMinimise, {kMinimise}, {kUnminimise}, kBoth},
    {"FullScreen", expectations::BeforeOtherStates, {kFullScreen}, {kLeaveFullScreen}, kBoth},
    {"FullScreenOverMaximised", expectations::BeforeOtherStates, {kMaximise, kFullScreen}, {kLeaveFullScreenToMaximised, kRestore},
     kBoth},
    {"MaximisedAfterFullScreen", expectations::BeforeOtherStates, {kMaximise, kFullScreen, kLeaveFullScreenToMaximised}, {kRestore},
     kBoth},
    {"MaximisedVertically", expectations::BeforeOtherStates, {kMaximiseVertically}, {kRestoreVertically}, kBoth},
    {"MaximisedHorizontally", expectations::BeforeOtherStates, {kMaximiseHorizontally}, {kRestoreHorizontally}, kBoth},
    {"MaximisedVerticallyByItsButton", expectations::BeforeOtherStates, {kMiddleClickTheMaximiseButton},
     {kMiddleClickTheMaximiseButtonAgain}, kOpenbox},
    {"MaximisedHorizontallyByItsButton", expectations::BeforeOtherStates, {kRightClickTheMaximiseButton},
     {kRightClickTheMaximiseButtonAgain}, kOpenbox},
    {"TiledLeft", expectations::BeforeOtherStates, {kTileLeft}, {kUntileLeft}, kMutter},
    {"TiledRight", expectations::BeforeOtherStates, {kTileRight}, {kUntileRight}, kMutter},
};

const StateAtTheChange& StateNamed(std::string_view name) {
    for (const StateAtTheChange& state : kStatesAtTheChange)
        if (name == state.Name) return state;
    throw std::logic_error("no state " + std::string(name));
}

// The session and the program under one window manager, taken through the steps of a state.
class InAState : public DensityChange {
protected:
    explicit InAState(WindowManager manager) : DensityChange(manager) {}

    // Waits until the step's state is reached and the window has settled in it, laid out at
    // `ppi`: on its axes of the normal size at `normal`; on the window manager's larger than
    // that the first time the state is seen, and after that, on a kept axis, at the size it
    // had then.
    void Settle(const Step& step, ClientSize normal, int ppi) {
        ASSERT_TRUE(WaitUntil([&] { return IsIn(session, app, step.Reached); }))
            << "not " << NameOf(step.Reached) << " after '" << step.Name << "': " << Described(session, app);
        if (step.Reached == Shape::Minimised) return;
        const auto seen = seen_.find(step.Reached);
        auto fits = [&](ClientSize client) {
            auto axis = [&](Extent extent, std::int32_t now, std::int32_t normalAxis, std::int32_t seenAxis) {
                if (extent == Extent::Normal) return now == normalAxis;
                if (seen == seen_.end()) return now > normalAxis;
                return extent == Extent::Managers || now == seenAxis;
            };
            const ClientSize before = seen != seen_.end() ? seen->second : ClientSize{};
            return axis(step.Width, client.Width, normal.Width, before.Width) &&
                   axis(step.Height, client.Height, normal.Height, before.Height);
        };
        WaitUntil([&] {
            const ClientSize client = app.Client();
            return fits(client) && app.Layout() == AsShown(AnchoredLayout(client, ppi));
        });
        // A state seen for the first time is taken at the size the window manager leaves it at:
        // openbox sets full screen over maximised before it gives the window the screen's size.
        if (seen == seen_.end()) {
            ClientSize last = app.Client();
            for (int still = 0, tries = 0; still < 3 && tries < 50; ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const ClientSize now = app.Client();
                still = now == last ? still + 1 : 0;
                last = now;
            }
            WaitUntil([&] { return app.Layout() == AsShown(AnchoredLayout(app.Client(), ppi)); });
        }
        const ClientSize client = app.Client();
        std::ostringstream before;
        if (seen != seen_.end()) before << "; " << NameOf(step.Reached) << " before at " << seen->second;
        EXPECT_TRUE(fits(client)) << "after '" << step.Name << "' at " << ppi << " with the normal size " << normal << ": "
                                  << Described(session, app) << before.str();
        EXPECT_EQ(app.Layout(), AsShown(AnchoredLayout(client, ppi))) << "after '" << step.Name << "' at " << ppi;
        if (seen == seen_.end()) seen_.emplace(step.Reached, client);
    }
    void Take(const Step& step, ClientSize normal, int ppi) {
        SCOPED_TRACE(step.Name);
        ASSERT_NO_FATAL_FAILURE(step.Ask(session, app));
        ASSERT_NO_FATAL_FAILURE(Settle(step, normal, ppi));
    }
    void Take(const std::vector<Step>& steps, ClientSize normal, int ppi) {
        for (const Step& step : steps) ASSERT_NO_FATAL_FAILURE(Take(step, normal, ppi));
    }

    // The client size each state was first seen at in this session.
    std::map<Shape, ClientSize> seen_;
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
    WindowManager Manager;
    const StateAtTheChange* State;
    Changes Run;
};
void PrintTo(const RunInAState& row, std::ostream* out) { *out << NameOf(row.Manager) << " " << row.State->Name << row.Run.Name; }

std::vector<RunInAState> RunsInEachState(WindowManager manager) {
    const Changes runs[] = {
        {"OneChange", {144}, {}},
        {"ThereAndBack", {144, 96}, {}},
        {"TwoChangesInARow", {144, 192}, {}},
        {"TenRoundTrips", RoundTrips(144, 10), {}},
    };
    std::vector<RunInAState> rows;
    for (const StateAtTheChange& state : kStatesAtTheChange)
        if (std::ranges::find(state.Under, manager) != state.Under.end())
            for (const Changes& run : runs)
                // At 192 mutter's title bar grows (its font follows Xft.dpi), a while after the
                // change, and takes the height from the client area of the frame it keeps: the
                // runs under mutter stay below it.
                if (manager != WindowManager::Mutter || std::ranges::find(run.Ppis, 192) == run.Ppis.end())
                    rows.push_back({manager, &state, run});
    // An odd size at 144, so that the way back rounds.
    rows.push_back({manager, &kStatesAtTheChange[0], {"ResizedBetweenTwoChanges", {144, 96}, ClientSize{1001, 601}}});
    return rows;
}

// Its base with the parameter first, so that the parameter is there as the session starts.
class DensityRun : public ::testing::WithParamInterface<RunInAState>, public InAState {
protected:
    DensityRun() : InAState(GetParam().Manager) {}
};

// The controls, their margins and the font follow each change at once, and after restoring.
// Restored, the window has the normal size the run implies: its size in inches kept through
// every change, each change scaling it from the last, rounded as the program rounds. In the
// state, an axis that is the window manager's keeps its size, one that is the normal size's
// follows it.
TEST_P(DensityRun, EndsAtTheSizeItImplies) {
    const StateAtTheChange& state = *GetParam().State;
    const Changes& run = GetParam().Run;
    ClientSize normal = state.Before;
    Resize(normal, 96);
    ASSERT_NO_FATAL_FAILURE(Take(state.Enter, normal, 96));
    const Step* in = state.Enter.empty() ? nullptr : &state.Enter.back();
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
        if (!in) {
            ExpectSettled(normal, ppi);
        } else if (in->Reached == Shape::Minimised) {
            // Nothing to see of a minimised window; the program has had the change once its
            // controls are placed at the new density's margin.
            const int margin = AnchoredLayout(normal, ppi).Memo.Left;
            ASSERT_TRUE(WaitUntil([&] { return app.Placed().Memo.Left == margin; })) << "the program did not take the density";
        } else {
            // The window manager's axes keep the size the state had; the normal size's follow.
            const Step kept{in->Name, nullptr, in->Reached, in->Width, in->Height};
            seen_[in->Reached] = entered;
            ASSERT_NO_FATAL_FAILURE(Settle(kept, normal, ppi));
        }
        EXPECT_TRUE(IsIn(session, app, in ? in->Reached : Shape::Normal))
            << "no longer " << NameOf(in ? in->Reached : Shape::Normal) << ": " << Described(session, app);
        if (i == 0 && run.ResizedAfterFirst) {
            normal = *run.ResizedAfterFirst;
            Resize(normal, ppi);
        }
    }

    SCOPED_TRACE("restored after " + path);
    ASSERT_NO_FATAL_FAILURE(Take(state.Leave, normal, ppi));
    ExpectSettled(normal, ppi);
    ExpectDesignAfterResizeAt(ppi);
}

auto RowName = [](const ::testing::TestParamInfo<RunInAState>& row) {
    return std::string(row.param.State->Name) + row.param.Run.Name;
};
INSTANTIATE_TEST_SUITE_P(States, DensityRun, ::testing::ValuesIn(RunsInEachState(WindowManager::Openbox)), RowName);
INSTANTIATE_TEST_SUITE_P(StatesUnderMutter, DensityRun, ::testing::ValuesIn(RunsInEachState(WindowManager::Mutter)), RowName);

// A change of state and a change of density sent in the same instant, as a dock or an undock
// can make them: the window manager's request and the settings daemon's announcement, one
// right after the other, in either order, entering the state or leaving it. They give what
// they give one after the other, every time: tried again and again, there and back.
struct AtOnce {
    WindowManager Manager;
    const char* State;  // of kStatesAtTheChange
    bool Entering;      // the change comes with the state's last step in, or else with its first step out
    bool DensityFirst;
};
void PrintTo(const AtOnce& row, std::ostream* out) {
    *out << NameOf(row.Manager) << " " << row.State << (row.Entering ? " entering" : " leaving")
         << (row.DensityFirst ? ", density first" : ", state first");
}

constexpr int kTries = 6;

class StateAndDensityAtOnce : public ::testing::WithParamInterface<AtOnce>, public InAState {
protected:
    StateAndDensityAtOnce() : InAState(GetParam().Manager) {}

    // The step and the density change, sent in the row's order without a wait between.
    void AtOnceWith(const Step& step, int ppi) {
        if (GetParam().DensityFirst) session.ChangeDensity(ppi);
        step.Ask(session, app);
        if (!GetParam().DensityFirst) session.ChangeDensity(ppi);
    }
};

TEST_P(StateAndDensityAtOnce, GiveWhatTheyGiveOneAfterTheOther) {
    const StateAtTheChange& state = StateNamed(GetParam().State);
    int ppi = 96;
    std::vector<std::string> lost;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const int next = ppi == 96 ? 144 : 96;
        const std::string trial = "try " + std::to_string(attempt) + ", " + std::to_string(ppi) + " to " + std::to_string(next);
        SCOPED_TRACE(trial);
        ClientSize normal = expectations::Scale(state.Before, ppi, 96);
        ASSERT_NO_FATAL_FAILURE(Resize(normal, ppi));
        std::vector<Step> enter = state.Enter, leave = state.Leave;
        const Step together = GetParam().Entering ? enter.back() : leave.front();
        if (GetParam().Entering) enter.pop_back(); else leave.erase(leave.begin());
        ASSERT_NO_FATAL_FAILURE(Take(enter, normal, ppi));
        ASSERT_NO_FATAL_FAILURE(AtOnceWith(together, next));
        normal = expectations::Scale(normal, next, ppi);
        ppi = next;
        {
            SCOPED_TRACE(std::string("sent with the change: ") + together.Name);
            ASSERT_NO_FATAL_FAILURE(Settle(together, normal, ppi));
        }
        ASSERT_NO_FATAL_FAILURE(Take(leave, normal, ppi));
        // The last step has waited for the normal state to settle.
        if (!(app.Client() == normal && app.Layout() == AsShown(AnchoredLayout(normal, ppi)))) {
            std::ostringstream what;
            what << trial << ": " << app.Client() << " (" << app.Layout() << ")";
            lost.push_back(what.str());
        }
    }
    std::string all;
    for (const std::string& one : lost) all += "\n  " + one;
    EXPECT_TRUE(lost.empty()) << "back in the normal state, the window was not at the normal size the change implies, laid "
                                 "out for it, in "
                              << lost.size() << " of " << kTries << " tries:" << all;
}

std::vector<AtOnce> AtOnceRows() {
    std::vector<AtOnce> rows;
    for (const WindowManager manager : kBoth)
        for (const char* state : {"Maximised", "FullScreen"})
            for (const bool entering : {false, true})
                for (const bool densityFirst : {false, true}) rows.push_back({manager, state, entering, densityFirst});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(States, StateAndDensityAtOnce, ::testing::ValuesIn(AtOnceRows()),
                         [](const ::testing::TestParamInfo<AtOnce>& row) {
                             return std::string(NameOf(row.param.Manager)) + row.param.State +
                                    (row.param.Entering ? "Entered" : "Left") +
                                    (row.param.DensityFirst ? "AfterTheDensity" : "BeforeTheDensity");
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

// The settings daemon announces a density the program cannot lay out for (Xft/DPI of 0, which
// Qt passes on as the screen's density): the error box says so once, the form
// stays as it was, and later moves and resizes, while the box is up and after it is
// confirmed, bring no second box. A valid density after it is taken as any other.
class RefusedDensity : public DensityChange, public ::testing::WithParamInterface<int> {
protected:
    std::vector<::Window> Boxes() { return DialogsOf(session.X(), app.Program().Pid()); }
    // Moves the form as a drag ends and waits until the window manager has moved it.
    void Move(int left, int top) {
        RequestMove(session.X(), app.Form(), left, top);
        ASSERT_TRUE(WaitUntil([&] {
            const Box now = RootBounds(session.X(), app.Form());
            return std::abs(now.Left - left) < 50 && std::abs(now.Top - top) < 50;
        })) << "the window manager did not move the form: at " << RootBounds(session.X(), app.Form());
    }
};

TEST_P(RefusedDensity, IsReportedOnceAndLaterMovesBringNoOtherBox) {
    ExpectSettled(expectations::DesignClient, 96);
    session.ChangeDensity(GetParam());
    ASSERT_TRUE(WaitUntil([&] { return Boxes().size() == 1; })) << "no error box: " << app.Log();
    const ::Window box = Boxes().front();
    ASSERT_TRUE(WaitUntil([&] { return GeometryOf(session.X(), box).Viewable; })) << "the box is not shown";
    EXPECT_EQ(app.Client(), expectations::DesignClient);
    EXPECT_EQ(app.Layout(), AsShown(expectations::DesignLayout));

    // While the box waits for the user, the form is moved twice and resized: a resize the
    // program lays out has been handled after every move before it.
    ASSERT_NO_FATAL_FAILURE(Move(300, 200));
    ASSERT_NO_FATAL_FAILURE(Move(500, 300));
    Resize(expectations::ResizeStepSizes[1].At96, 96);
    EXPECT_EQ(Boxes().size(), 1u) << "a box for every move";

    RequestActive(session.X(), box);
    ASSERT_TRUE(WaitUntil([&] {
        const auto active = CardinalProperty(session.X(), session.Root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return !active.empty() && static_cast<::Window>(active[0]) == box;
    }));
    PressKey(session.X(), XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return Boxes().empty(); })) << Boxes().size() << " boxes after the first was confirmed";

    // Confirmed, the form is moved and resized again.
    for (const int left : {200, 400, 600}) ASSERT_NO_FATAL_FAILURE(Move(left, 150));
    Resize(expectations::DesignClient, 96);
    EXPECT_EQ(Boxes().size(), 0u) << "a box again after a later move";
    EXPECT_TRUE(app.Program().Running());

    session.ChangeDensity(144);
    ExpectSettled(At(144, expectations::DesignClient), 144);
    EXPECT_EQ(Boxes().size(), 0u);
}

// Below zero Qt cannot lay out its own box any more (its fonts at a negative density), so the
// program's report could not be seen at all: zero is what a user can meet.
INSTANTIATE_TEST_SUITE_P(Densities, RefusedDensity, ::testing::Values(0),
                         [](const ::testing::TestParamInfo<int>&) { return std::string("Zero"); });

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
