// Which monitor's density a window follows, where the program decides it: once at the
// crossing, never flapping, and a window the window system sizes (maximised, full screen)
// judged at the size it takes there.
#include <gtest/gtest.h>

#include <optional>

#include "Printing.h"
#include "ui/core/Monitors.h"

using namespace ui;

namespace {

constexpr WindowState kNormal{};
constexpr WindowState kMaximized{.MaximizedHorizontally = true, .MaximizedVertically = true};
constexpr WindowState kVertically{.MaximizedVertically = true};
constexpr WindowState kFullScreen{.FullScreen = true};

// The frame a window manager draws around a client area, at every density: borders and a
// caption bar, no borders on a maximised window, nothing around a full-screen one.
Size FrameAround(WindowState state) {
    if (state.FullScreen) return {0, 0};
    return {state.MaximizedHorizontally ? 0 : 6, 24};
}

Placement On(Rect frame, WindowState state, int leftPpi, int rightPpi) {
    const Size around = FrameAround(state);
    return {frame,
            {frame.Width - around.Width, frame.Height - around.Height},
            state,
            {{"LEFT", {0, 0, 1280, 1000}, leftPpi}, {"RIGHT", {1280, 0, 1280, 1000}, rightPpi}}};
}

}  // namespace

TEST(MonitorForWindow, ChangesOnceAtTheCrossingWithoutFlapping) {
    struct Row {
        const char* Name;
        int LeftPpi, RightPpi;
        Rect Frame;
        WindowState State;
        int CurrentPpi;
        std::size_t Current, Expected;
    };
    const Row rows[] = {
        {"wholly on the left", 96, 192, {100, 100, 560, 330}, kNormal, 96, 0, 0},
        {"centre still on the left", 96, 192, {990, 100, 560, 330}, kNormal, 96, 0, 0},
        {"centre across: grows to the right, stays there", 96, 192, {1010, 100, 560, 330}, kNormal, 96, 0, 1},
        {"back left of the border at twice the size: centre still right", 96, 192, {800, 100, 1120, 660}, kNormal, 192, 1, 1},
        {"centre across to the left: shrinks further left", 96, 192, {700, 100, 1120, 660}, kNormal, 192, 1, 0},
        // Denser on the left: shrinking on the right would put the centre back on the left.
        {"shrinking would bring it back: stays", 192, 96, {730, 100, 1120, 660}, kNormal, 192, 0, 0},
        {"far enough that it stays right once shrunk", 192, 96, {1010, 100, 1120, 660}, kNormal, 192, 0, 1},
        {"growing on the left would take it right again: stays", 192, 96, {1000, 100, 560, 330}, kNormal, 96, 1, 1},
        {"far enough left that it stays left once grown", 192, 96, {700, 100, 560, 330}, kNormal, 96, 1, 0},
        {"same density: the monitor under the centre", 144, 144, {1000, 100, 560, 330}, kNormal, 144, 0, 1},
        // The window system sizes these there: scaled, they would never fit.
        {"maximised, sent to the denser monitor", 96, 192, {1280, 0, 1280, 1000}, kMaximized, 96, 0, 1},
        {"maximised, sent back", 96, 192, {0, 0, 1280, 1000}, kMaximized, 192, 1, 0},
        {"maximised at 1.5, sent to 1", 144, 96, {1280, 0, 1280, 1000}, kMaximized, 144, 0, 1},
        {"full screen, sent to the denser monitor", 96, 192, {1280, 0, 1280, 1000}, kFullScreen, 96, 0, 1},
        {"maximised vertically across: its width scaled, its height the monitor's", 96, 192, {1010, 0, 560, 1000}, kVertically,
         96, 0, 1},
        {"maximised vertically, scaled width would bring it back", 192, 96, {730, 0, 1120, 1000}, kVertically, 192, 0, 0},
        // Where it stood as it was minimised is no place on a monitor.
        {"minimised, its last place on the other monitor", 96, 192, {1500, 100, 560, 330}, {.Minimized = true}, 96, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(MonitorForWindow(On(row.Frame, row.State, row.LeftPpi, row.RightPpi), row.CurrentPpi, row.Current),
                  row.Expected);
    }
}

TEST(MonitorForWindow, WithoutACurrentMonitorTheOneUnderTheWindowOrOverlappedMost) {
    const auto place = [](Rect frame) { return On(frame, kNormal, 96, 192); };
    // The current monitor's index is past the list: it is gone.
    EXPECT_EQ(MonitorForWindow(place({1500, 100, 560, 330}), 96, 5), 1u);
    EXPECT_EQ(MonitorForWindow(place({100, 100, 560, 330}), 96, std::nullopt), 0u);
    // Centre off every monitor: the one it overlaps most.
    EXPECT_EQ(MonitorForWindow(place({2400, -400, 560, 600}), 96, std::nullopt), 1u);
    EXPECT_EQ(MonitorForWindow(place({5000, 5000, 10, 10}), 96, std::nullopt), std::nullopt);
    // Centre on no monitor while the current one is still there: it stays.
    EXPECT_EQ(MonitorForWindow(place({2400, -400, 560, 600}), 96, 0u), 0u);
}
