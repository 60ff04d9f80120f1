// Every state a window can be in as the density changes, and either order of a state change
// and a density change: one answer. The window comes back at its normal size in inches, and a
// window the system restores at a size of its own keeps it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/Unit1.h"
#include "fake/FakePlatform.h"
#include "Printing.h"

using namespace ui;

namespace {

expectations::Box BoxOf(const Rect& r) { return {r.Left, r.Top, r.Width, r.Height}; }

expectations::FormLayout Shown(const fake::NativeForm& w) {
    return {BoxOf(w.Find("Memo1")->Bounds), BoxOf(w.Find("Button1")->Bounds), BoxOf(w.Find("Edit1")->Bounds)};
}

expectations::FormLayout Expected(Size client, int ppi) {
    return expectations::AnchoredLayout({client.Width, client.Height}, ppi);
}

// The main form made on `s`, its window resized by the user to 700 x 400 at 96.
fake::NativeForm& MadeAt700x400(fake::ScopedApplication& s) {
    s.app().CreateForm<Form1>();
    fake::NativeForm& w = *s.world().Forms.at(0);
    w.UserResize({700, 400});
    return w;
}

// A state, how the window gets into it and back to normal, and the client area it has there
// (the fake's maximised client area is 1000 x 700, full screen 1000 x 720).
struct State {
    const char* Name;
    std::function<void(fake::NativeForm&)> Enter, Leave;
    // The size laid out for after a change to 144 from 700 x 400 at 96.
    Size LaidOutAt144;
};

const State kStates[] = {
    {"maximised", [](fake::NativeForm& w) { w.Maximize(); }, [](fake::NativeForm& w) { w.Restore(); }, {1000, 700}},
    // Laid out for the normal size it is restored to.
    {"minimised", [](fake::NativeForm& w) { w.Minimize(); }, [](fake::NativeForm& w) { w.Restore(); }, {1050, 600}},
    // Its width is the window's: it takes the new width at once.
    {"maximised vertically", [](fake::NativeForm& w) { w.MaximizeVertically(); }, [](fake::NativeForm& w) { w.Restore(); },
     {1050, 700}},
    {"full screen", [](fake::NativeForm& w) { w.EnterFullScreen(); }, [](fake::NativeForm& w) { w.LeaveFullScreen(); },
     {1000, 720}},
    {"full screen over maximised",
     [](fake::NativeForm& w) {
         w.Maximize();
         w.EnterFullScreen();
     },
     [](fake::NativeForm& w) {
         w.LeaveFullScreen();  // maximised again
         w.Restore();
     },
     {1000, 720}},
};

struct Platform {
    const char* Name;
    bool NormalPlacementSettable;
};
const Platform kPlatforms[] = {{"normal placement settable", true}, {"normal placement kept", false}};

}  // namespace

TEST(WindowStates, AChangeInEachStateLaysOutForItAndRestoresToTheNormalSizeInInches) {
    for (const Platform& platform : kPlatforms)
        for (const State& state : kStates) {
            SCOPED_TRACE(std::string(state.Name) + ", " + platform.Name);
            fake::ScopedApplication s;
            s.world().NormalPlacementSettable = platform.NormalPlacementSettable;
            fake::NativeForm& w = MadeAt700x400(s);
            state.Enter(w);
            w.MoveToDensity(144);
            EXPECT_EQ(Shown(w), Expected(state.LaidOutAt144, 144));
            // And a second change in a row, to another density.
            w.MoveToDensity(192);
            state.Leave(w);
            EXPECT_EQ(w.Client, (Size{1400, 800}));
            EXPECT_EQ(Form1->ClientSize(), (Size{1400, 800}));
            EXPECT_EQ(Shown(w), Expected({1400, 800}, 192));
            w.UserResize({1500, 900});
            EXPECT_EQ(Shown(w), Expected({1500, 900}, 192));
        }
}

// A state change and a density change, reported in either order, end where they end apart.
TEST(WindowStates, AStateLeftAndADensityChangedGiveOneAnswerInEitherOrder) {
    for (const Platform& platform : kPlatforms)
        for (const State& state : kStates)
            for (const bool densityFirst : {true, false}) {
                SCOPED_TRACE(std::string(state.Name) + ", " + platform.Name + (densityFirst ? ", density first" : ", state first"));
                fake::ScopedApplication s;
                s.world().NormalPlacementSettable = platform.NormalPlacementSettable;
                fake::NativeForm& w = MadeAt700x400(s);
                state.Enter(w);
                if (densityFirst) w.MoveToDensity(144);
                state.Leave(w);
                if (!densityFirst) w.MoveToDensity(144);
                EXPECT_EQ(w.Client, (Size{1050, 600}));
                EXPECT_EQ(Shown(w), Expected({1050, 600}, 144));
            }
}

// Windows keeps the normal placement the core writes; should it restore the window at another
// size (the work area clamps it, a snap), that size is the window system's decision.
TEST(WindowStates, AWindowTheSystemRestoresAtASizeOfItsOwnKeepsIt) {
    fake::ScopedApplication s;
    fake::NativeForm& w = MadeAt700x400(s);
    w.Maximize();
    w.MoveToDensity(144);
    ASSERT_EQ(w.NormalClient, (Size{1050, 600}));
    w.NormalClient = {1000, 560};
    w.Restore();
    EXPECT_EQ(w.Client, (Size{1000, 560}));
    EXPECT_EQ(Shown(w), Expected({1000, 560}, 144));
    w.MoveToDensity(96);
    EXPECT_EQ(w.Client, (Size{667, 373})) << "the next change scales the size the window has";
}

// Where the program follows the monitor its window is on, a maximised window sent to a monitor
// of another density takes that density there, and comes back at its normal size in inches.
TEST(FollowedMonitor, AMaximisedWindowSentToAMonitorOfAnotherDensityTakesIt) {
    for (const int right : {192, 144}) {
        SCOPED_TRACE(right);
        fake::ScopedApplication s;
        s.world().NormalPlacementSettable = false;
        s.world().MaximizedClient = {1600, 1176};  // under a caption bar 24 high
        s.app().CreateForm<Form1>();
        fake::NativeForm& w = *s.world().Forms.at(0);
        const std::vector<Monitor> monitors{{"LEFT", {0, 0, 1600, 1200}, 96}, {"RIGHT", {1600, 0, 1600, 1200}, right}};
        w.UserResize({700, 400});
        w.Place({{100, 100, 706, 424}, {700, 400}, w.State(), monitors});
        w.Maximize();
        w.Place({{0, 0, 1600, 1200}, w.Client, w.State(), monitors});
        w.Place({{1600, 0, 1600, 1200}, w.Client, w.State(), monitors});
        EXPECT_EQ(Form1->Density(), right);
        EXPECT_EQ(Shown(w), Expected(s.world().MaximizedClient, right));
        w.Restore();
        const Size inInches{700 * right / 96, 400 * right / 96};
        EXPECT_EQ(w.Client, inInches);
        EXPECT_EQ(Shown(w), Expected(inInches, right));
    }
}

// ---- misuse ----

// A monitor the window system says has no density is refused once, naming the form, however
// often the window is placed on it after; the form stays as it was until a sound density comes.
TEST(Misuse, AMonitorOfDensityZeroIsRefusedOnceNotAtEveryPlacement) {
    fake::ScopedApplication s;
    s.app().CreateForm<Form1>();
    fake::NativeForm& w = *s.world().Forms.at(0);
    std::vector<Monitor> monitors{{"LEFT", {0, 0, 1600, 1200}, 96}, {"RIGHT", {1600, 0, 1600, 1200}, 0}};
    w.UserResize({700, 400});
    w.Place({{100, 100, 706, 424}, {700, 400}, w.State(), monitors});
    for (const int x : {1700, 1750, 1800}) w.Place({{x, 100, 706, 424}, {700, 400}, w.State(), monitors});
    ASSERT_EQ(s.world().ErrorBoxes.size(), 1u);
    EXPECT_EQ(s.world().ErrorBoxes[0].second, "Cannot scale Form1: its window reports a density of 0.");
    EXPECT_EQ(Form1->Density(), 96);
    EXPECT_EQ(w.Client, (Size{700, 400}));
    EXPECT_EQ(Shown(w), Expected({700, 400}, 96));
    monitors[1].Density = 192;
    w.Place({{1800, 100, 706, 424}, {700, 400}, w.State(), monitors});
    EXPECT_EQ(Form1->Density(), 192);
    EXPECT_EQ(w.Client, (Size{1400, 800}));
    EXPECT_EQ(s.world().ErrorBoxes.size(), 1u);
}

// Some window systems (X11's window managers) clear a state before they resize the window, or
// pass through the normal state on the way from one state to another: for a moment the window
// is "normal" at the size of the state it left. That size is no normal size, and a density
// change in that moment is one in the state left.
TEST(WindowStates, ANormalStateReportedAtTheSizeOfTheStateLeftIsNotYetTheNormalState) {
    using Step = std::function<void(fake::NativeForm&)>;
    // As the window manager reports it, its flags set to match.
    const auto report = [](Size client, WindowState state) -> Step {
        return [client, state](fake::NativeForm& w) {
            w.Maximized = state.MaximizedHorizontally && state.MaximizedVertically;
            w.FullScreen = state.FullScreen;
            w.Client = client;
            w.Events.NativeResized(client, state);
        };
    };
    const WindowState normal{}, maximised{.MaximizedHorizontally = true, .MaximizedVertically = true};
    const Step change = [](fake::NativeForm& w) { w.MoveToDensity(144); };
    const Step taken = [](fake::NativeForm& w) { w.TakeRequested(); };
    struct Run {
        const char* Name;
        std::vector<Step> Steps;  // from 700 x 400 at 96, maximised (1000 x 700)
    };
    const Run runs[] = {
        {"changed while maximised, then restored: the state cleared first",
         {change, report({1000, 700}, normal), report({700, 400}, normal), taken}},
        {"full screen over maximised left through the normal state, changed, restored",
         {report({1000, 720}, {.FullScreen = true}), report({1000, 720}, normal), report({1000, 700}, maximised), change,
          report({1000, 700}, normal), report({700, 400}, normal), taken}},
        // Openbox: the state cleared at the screen's size, then at the maximised size, and only
        // then maximised again.
        {"full screen over maximised left through the normal state at both sizes, changed, restored",
         {report({1000, 720}, {.FullScreen = true}), report({1000, 720}, normal), report({1000, 700}, normal),
          report({1000, 700}, maximised), change, report({1000, 700}, normal), report({700, 400}, normal), taken}},
        {"changed while full screen over maximised, left through the normal state at both sizes, restored",
         {report({1000, 720}, {.FullScreen = true}), change, report({1000, 720}, normal), report({1000, 700}, normal),
          report({1000, 700}, maximised), report({1000, 700}, normal), report({700, 400}, normal), taken}},
        {"changed in the moment at the maximised size between full screen and maximised, restored",
         {report({1000, 720}, {.FullScreen = true}), report({1000, 720}, normal), report({1000, 700}, normal), change,
          report({1000, 700}, maximised), report({1000, 700}, normal), report({700, 400}, normal), taken}},
        {"changed in the moment between leaving maximised and being resized",
         {report({1000, 700}, normal), change, report({700, 400}, normal), taken}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.Name);
        fake::ScopedApplication s;
        s.world().NormalPlacementSettable = false;
        fake::NativeForm& w = MadeAt700x400(s);
        w.Maximize();
        s.world().ResizesLater = true;
        for (const Step& step : run.Steps) step(w);
        EXPECT_EQ(w.Client, (Size{1050, 600}));
        EXPECT_EQ(Shown(w), Expected({1050, 600}, 144));
    }
}

// The size a density change asked for may land just after the window manager has put the window
// in a state it sizes, before it gives the state's size (X11: openbox sets full screen first):
// that size is still the normal size, not the state's. Back at it in the normal state, the
// window is in its normal state, and a change while full screen next time is owed to it.
TEST(WindowStates, TheSizeAskedForTakenInAStateIsNoSizeOfTheState) {
    fake::ScopedApplication s;
    s.world().NormalPlacementSettable = false;
    s.world().ResizesLater = true;
    fake::NativeForm& w = MadeAt700x400(s);
    const auto fullScreen = [&](bool on, Size client) {
        w.FullScreen = on;
        w.Client = client;
        w.Report();
    };
    w.MoveToDensity(144);
    fullScreen(true, {700, 400});  // the state first, at the size it had
    w.TakeRequested();             // 1050 x 600, asked for before
    fullScreen(true, {1000, 720});
    fullScreen(false, {1000, 720});
    fullScreen(false, {1050, 600});
    EXPECT_EQ(Shown(w), Expected({1050, 600}, 144));

    fullScreen(true, {1000, 720});
    w.MoveToDensity(96);
    fullScreen(false, {1000, 720});
    w.Requested.reset();
    fullScreen(false, {1050, 600});  // back at the size it had before the change
    ASSERT_TRUE(w.Requested) << "not given the normal size the change owes it";
    w.TakeRequested();
    EXPECT_EQ(w.Client, (Size{700, 400}));
    EXPECT_EQ(Shown(w), Expected({700, 400}, 96));
}

// A window system that resizes the window later (X11) may report its old size again before it
// takes the one asked for (a move, a change of focus): that is no normal size, and a density
// change meanwhile scales the one asked for.
TEST(WindowStates, TheOldSizeReportedBeforeTheOneAskedForIsNoNormalSize) {
    fake::ScopedApplication s;
    s.world().NormalPlacementSettable = false;
    s.world().ResizesLater = true;
    fake::NativeForm& w = MadeAt700x400(s);
    w.MoveToDensity(144);
    for (int again = 0; again < 2; ++again) w.Report();
    w.MoveToDensity(96);
    w.TakeRequested();
    EXPECT_EQ(w.Client, (Size{700, 400}));
    EXPECT_EQ(Shown(w), Expected({700, 400}, 96));
    // Nothing is owed any more: the user's next size stays.
    w.UserResize({800, 500});
    EXPECT_EQ(w.Requested, (Size{700, 400})) << "asked for another size again";
    EXPECT_EQ(Shown(w), Expected({800, 500}, 96));
}

// A window made anew while full screen (Qt on Wayland, at an output's new scale): its window
// system keeps no normal size for the new window, which may report its normal state before it
// is full screen again (sway's first configure) and leave full screen at the full screen's size.
// Each run ends back in the normal state at the normal size, and the user's next size stays.
struct RemadeRun {
    const char* Name;
    bool ReportsNormalFirst;  // at the size it was made at, before it is full screen again
    std::vector<Size> FullScreenSizes;
    bool LeavesAtTheFullScreensSize;
};

TEST(WindowStates, AWindowMadeAnewWhileFullScreenComesBackAtItsNormalSize) {
    const RemadeRun runs[] = {
        {"full screen at once, left at its size", false, {{1000, 720}}, true},
        {"normal first, then full screen, left at its size", true, {{1000, 720}}, true},
        {"normal first, full screen at two sizes, left at the second", true, {{1000, 720}, {500, 360}}, true},
        {"normal first, left at the normal size", true, {{1000, 720}}, false},
    };
    for (const RemadeRun& run : runs) {
        SCOPED_TRACE(run.Name);
        fake::ScopedApplication s;
        s.world().NormalPlacementSettable = false;
        s.app().CreateForm<Form1>();
        fake::NativeForm& w = *s.world().Forms.at(0);
        w.UserResize({700, 400});
        w.EnterFullScreen();
        w.Events.NativeRemade(w.State());
        if (run.ReportsNormalFirst) {
            w.FullScreen = false;
            w.Report();
            EXPECT_EQ(w.Client, (Size{700, 400}));
            w.FullScreen = true;
        }
        for (Size full : run.FullScreenSizes) {
            w.Client = full;
            w.Report();
            EXPECT_EQ(Shown(w), Expected(full, 96));
        }
        w.FullScreen = false;
        if (!run.LeavesAtTheFullScreensSize) w.Client = {700, 400};
        w.Report();
        EXPECT_EQ(w.Client, (Size{700, 400}));
        EXPECT_EQ(Shown(w), Expected({700, 400}, 96));
        w.UserResize({800, 500});
        EXPECT_EQ(w.Client, (Size{800, 500})) << "the user's size was undone";
        EXPECT_EQ(Shown(w), Expected({800, 500}, 96));
    }
}

// Made anew in its normal state, the window keeps its size from before: nothing is owed.
TEST(WindowStates, AWindowMadeAnewInItsNormalStateOwesNothing) {
    fake::ScopedApplication s;
    s.app().CreateForm<Form1>();
    fake::NativeForm& w = *s.world().Forms.at(0);
    w.UserResize({700, 400});
    w.Events.NativeRemade(w.State());
    w.UserResize({800, 500});
    EXPECT_EQ(w.Client, (Size{800, 500})) << "the user's size was undone";
}

// The user resizes the window right after a density change, before the window system has
// reported the size the change asked for (X11, where the program reads the size the window has
// by then): the user's size stays, and is the one the next change scales.
TEST(WindowStates, AResizeRightAfterADensityChangeIsNotUndone) {
    fake::ScopedApplication s;
    s.world().NormalPlacementSettable = false;
    s.world().ResizesLater = true;
    s.app().CreateForm<Form1>();
    fake::NativeForm& w = *s.world().Forms.at(0);
    w.UserResize({700, 400});
    w.MoveToDensity(144);
    w.Requested.reset();  // taken, and overtaken by the user's resize
    w.UserResize({1001, 601});
    EXPECT_FALSE(w.Requested) << "the user's size was undone";
    w.MoveToDensity(96);
    w.TakeRequested();
    EXPECT_EQ(w.Client, (Size{667, 401}));
    EXPECT_EQ(Shown(w), Expected({667, 401}, 96));
}
