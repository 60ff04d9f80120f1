// Two monitors on X11, each with the scale the desktop gives it the way Plasma and the HiDPI
// guides do (QT_SCREEN_SCALE_FACTORS): the window comes up at the density of the monitor it
// appears on and follows it from one to the other, checked against the shared oracle from the
// X server's rectangles and from the window's pixels.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cstdlib>
#include <sstream>

#include "Driver.h"

using namespace xdriver;
using expectations::At;
using expectations::RescaledLayout;

namespace {

constexpr int kMonitorWidth = 1280;
constexpr std::uint32_t kFormBackground = 0xEFEFEF;  // clBtnFace as the style paints it

// A desk of two monitors with the factors given by name, and the program on it.
struct Desk {
    const char* Name;
    const char* Factors;  // QT_SCREEN_SCALE_FACTORS
    int LeftPpi, RightPpi;
};

std::ostream& operator<<(std::ostream& out, const Desk& d) { return out << d.Factors; }

// Every edge of the controls where the window's pixels show it: coming from the form's
// background along a line through the control's middle, the first pixel that is not
// background must be the control's first (or, from the far side, its last).
std::vector<std::string> EdgeMisfits(::Display* x, ::Window form, const expectations::FormLayout& l) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = Pixels(x, form, width, height);
    std::vector<std::string> misfits;
    if (pixels.empty()) return {"no picture of the window"};
    auto at = [&](int px, int py) { return pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)]; };
    struct Edge {
        const char* Name;
        int Expected, Across;
        bool Leading, Horizontal;
    };
    const auto& m = l.Memo;
    const auto& b = l.Button;
    const auto& e = l.Edit;
    const Edge edges[] = {
        {"memo left", m.Left, m.Top + m.Height / 2, true, true},
        {"memo right", m.Left + m.Width - 1, m.Top + m.Height / 2, false, true},
        {"memo top", m.Top, m.Left + m.Width / 2, true, false},
        {"memo bottom", m.Top + m.Height - 1, m.Left + m.Width / 2, false, false},
        {"button right", b.Left + b.Width - 1, b.Top + b.Height / 2, false, true},
        {"button top", b.Top, b.Left + b.Width / 2, true, false},
        {"button bottom", b.Top + b.Height - 1, b.Left + b.Width / 2, false, false},
        {"edit left", e.Left, e.Top + e.Height / 2, true, true},
        {"edit top", e.Top, e.Left + e.Width / 2, true, false},
        {"edit bottom", e.Top + e.Height - 1, e.Left + e.Width / 2, false, false},
    };
    for (const Edge& edge : edges) {
        int found = -1;
        // From three pixels outside the edge inward, up to three beyond it.
        for (int i = 0, p = edge.Expected + (edge.Leading ? -3 : 3); i < 7; ++i, p += edge.Leading ? 1 : -1) {
            const int px = edge.Horizontal ? p : edge.Across, py = edge.Horizontal ? edge.Across : p;
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            if (at(px, py) != kFormBackground) {
                found = p;
                break;
            }
        }
        if (found != edge.Expected)
            misfits.push_back(std::string(edge.Name) + ": expected at " + std::to_string(edge.Expected) + ", found " +
                              (found < 0 ? "nothing" : std::to_string(found)));
    }
    return misfits;
}

class Monitors : public ::testing::TestWithParam<Desk> {
protected:
    void TearDown() override {
        if (app) {
            EXPECT_EQ(app->Close(), 0);
        }
    }

    // Starts the program with the pointer on the monitor at `pointerX`, watching from before
    // its window exists every size the window manager gives its frame.
    void Start(int pointerX) {
        XSelectInput(session.X(), session.Root(), SubstructureNotifyMask);
        session.MovePointer(pointerX, 500);
        app.emplace(session, ANCHORFORM_PROGRAM, std::map<std::string, std::string>{{"QT_SCREEN_SCALE_FACTORS", GetParam().Factors}});
    }

    // The frame's sizes from the moment it was first mapped: a window that first shows at one
    // monitor's size and then takes another's has more than one.
    std::vector<ClientSize> FrameSizesSinceMapped() {
        ::Window frame = app->Form(), root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        while (XQueryTree(session.X(), frame, &root, &parent, &children, &count) && parent != root) {
            if (children) XFree(children);
            frame = parent;
        }
        if (children) XFree(children);
        std::vector<ClientSize> sizes;
        std::optional<ClientSize> last;  // the frame's size as of the event read
        while (XPending(session.X())) {
            XEvent event;
            XNextEvent(session.X(), &event);
            if (event.type == CreateNotify && event.xcreatewindow.window == frame)
                last = ClientSize{event.xcreatewindow.width, event.xcreatewindow.height};
            if (event.type == ConfigureNotify && event.xconfigure.window == frame) {
                last = ClientSize{event.xconfigure.width, event.xconfigure.height};
                if (!sizes.empty() && !(sizes.back() == *last)) sizes.push_back(*last);
            }
            if (event.type == MapNotify && event.xmap.window == frame && sizes.empty() && last) sizes.push_back(*last);
        }
        return sizes;
    }

    // Waits until the window has settled at `client` laid out at `ppi` (for a form that
    // opened at `openedAt`), then checks it, in the X server's rectangles and in the window's
    // pixels.
    void ExpectSettled(ClientSize client, int ppi, int openedAt) {
        const expectations::FormLayout layout = RescaledLayout(client, ppi, openedAt);
        const ShownLayout expected = AsShown(layout);
        WaitUntil([&] {
            return app->Client() == client && app->Layout() == expected && EdgeMisfits(session.X(), app->Form(), layout).empty();
        });
        EXPECT_EQ(app->Client(), client) << "at " << ppi;
        EXPECT_EQ(app->Layout(), expected) << "at " << ppi;
        for (const std::string& misfit : EdgeMisfits(session.X(), app->Form(), layout))
            ADD_FAILURE() << "at " << ppi << ", " << misfit;
    }
    void ExpectSettled(ClientSize client, int ppi) { ExpectSettled(client, ppi, ppi); }

    // Moves the window, as a drag ends, and waits until the window manager has moved it.
    void MoveTo(int left, int top = 100) {
        const Box before = RootBounds(session.X(), app->Form());
        RequestMove(session.X(), app->Form(), left, top);
        WaitUntil([&] {
            const Box now = RootBounds(session.X(), app->Form());
            return now.Left != before.Left || now.Top != before.Top;
        });
    }

    Session session{Session::TwoMonitors{}};
    std::optional<RunningForm> app;
};

const Desk kDesks[] = {
    {"Double", "LEFT=1;RIGHT=2", 96, 192},
    {"OneAndAHalf", "LEFT=1;RIGHT=1.5", 96, 144},
    {"Fractional", "LEFT=1.25;RIGHT=1.75", 120, 168},
};

TEST_P(Monitors, StartsAtTheDensityOfEitherMonitorWithoutAFlash) {
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "on RIGHT" : "on LEFT");
        const int ppi = right ? GetParam().RightPpi : GetParam().LeftPpi;
        Start(right ? kMonitorWidth + 300 : 300);
        ExpectSettled(At(ppi, expectations::DesignClient), ppi);
        const Box where = RootBounds(session.X(), app->Form());
        EXPECT_EQ(where.Left >= kMonitorWidth, right) << "placed at " << where;
        const std::vector<ClientSize> sizes = FrameSizesSinceMapped();
        ASSERT_FALSE(sizes.empty()) << "the frame's mapping was not seen";
        EXPECT_EQ(sizes.size(), 1u) << "the frame first showed at " << sizes.front() << " and then at " << sizes.back();
        EXPECT_EQ(app->Close(), 0);
        app.reset();
    }
}

// Over to the other monitor and back, twice: every step at its monitor's density, the size
// kept in inches, and the end exactly the start, window and controls.
TEST_P(Monitors, MovesBothWaysAndEndsWhereItStarted) {
    const Desk& desk = GetParam();
    Start(300);
    ClientSize client = At(desk.LeftPpi, expectations::DesignClient);
    ExpectSettled(client, desk.LeftPpi);
    const FormLayout start = app->Placed();
    const Box startBounds = RootBounds(session.X(), app->Form());
    int ppi = desk.LeftPpi;
    for (const bool right : {true, false, true, false}) {
        SCOPED_TRACE(right ? "to RIGHT" : "back to LEFT");
        const int next = right ? desk.RightPpi : desk.LeftPpi;
        MoveTo(right ? kMonitorWidth + 100 : startBounds.Left, startBounds.Top);
        client = expectations::Scale(client, next, ppi);
        ppi = next;
        ExpectSettled(client, ppi, desk.LeftPpi);
    }
    EXPECT_EQ(app->Placed(), start);
    EXPECT_EQ(RootBounds(session.X(), app->Form()), startBounds);
}

INSTANTIATE_TEST_SUITE_P(Desks, Monitors, ::testing::ValuesIn(kDesks),
                         [](const ::testing::TestParamInfo<Desk>& desk) { return desk.param.Name; });

class TwoMonitors : public Monitors {};

TEST_P(TwoMonitors, MaximisedOnTheDenserMonitorThenRestored) {
    const bool denserLeft = GetParam().LeftPpi > GetParam().RightPpi;
    const int monitorLeft = denserLeft ? 0 : kMonitorWidth;
    Start(monitorLeft + 300);
    const ClientSize design2 = At(192, expectations::DesignClient);
    ExpectSettled(design2, 192);
    RequestMaximised(session.X(), app->Form(), true);
    ASSERT_TRUE(WaitUntil([&] { return HasState(session.X(), app->Form(), "_NET_WM_STATE_MAXIMIZED_HORZ"); }));
    ASSERT_TRUE(WaitUntil([&] { return app->Client().Width > design2.Width && app->Client().Width <= kMonitorWidth; }));
    // Maximised, it fills its monitor alone, at that monitor's density.
    ExpectSettled(app->Client(), 192);
    EXPECT_GE(RootBounds(session.X(), app->Form()).Left, monitorLeft);
    EXPECT_LE(RootBounds(session.X(), app->Form()).Left + app->Client().Width, monitorLeft + kMonitorWidth);
    RequestMaximised(session.X(), app->Form(), false);
    ASSERT_TRUE(WaitUntil([&] { return !HasState(session.X(), app->Form(), "_NET_WM_STATE_MAXIMIZED_HORZ"); }));
    ExpectSettled(design2, 192);
}

// Taken from the denser monitor to the other one in small steps and back: the density changes
// once on the way there and once on the way back, never back and forth while the window
// straddles both, whichever of the two is the denser.
TEST_P(TwoMonitors, DraggedInSmallStepsChangesOnceEachWay) {
    const bool denserLeft = GetParam().LeftPpi > GetParam().RightPpi;
    Start(300);
    const int startPpi = GetParam().LeftPpi;
    ExpectSettled(At(startPpi, expectations::DesignClient), startPpi);
    auto ppiNow = [&] { return app->Client().Width == At(192, expectations::DesignClient).Width ? 192 : 96; };
    std::vector<int> seen{ppiNow()};
    auto step = [&](int left) {
        MoveTo(left);
        const int ppi = ppiNow();
        if (ppi != seen.back()) seen.push_back(ppi);
    };
    for (int left = 200; left <= 1500; left += 40) step(left);
    for (int left = 1500; left >= 200; left -= 40) step(left);
    // Settled where it started, at the start's density.
    ExpectSettled(At(startPpi, expectations::DesignClient), startPpi);
    if (ppiNow() != seen.back()) seen.push_back(ppiNow());
    std::ostringstream sequence;
    for (const int ppi : seen) sequence << ppi << " ";
    EXPECT_EQ(seen, (std::vector<int>{startPpi, denserLeft ? 96 : 192, startPpi})) << "densities in turn: " << sequence.str();
}

// The monitor under the window goes away: the window takes the density of the one it is on
// now, keeping its size in inches.
TEST_P(TwoMonitors, MonitorUnderTheWindowRemoved) {
    const bool denserLeft = GetParam().LeftPpi > GetParam().RightPpi;
    const int dense = std::max(GetParam().LeftPpi, GetParam().RightPpi);
    const int plain = std::min(GetParam().LeftPpi, GetParam().RightPpi);
    Start(denserLeft ? 300 : kMonitorWidth + 300);
    ExpectSettled(At(dense, expectations::DesignClient), dense);
    session.RemoveMonitor(denserLeft ? "LEFT" : "RIGHT");
    ExpectSettled(At(plain, expectations::DesignClient), plain);
}

const Desk kDoubleDesks[] = {
    {"DenserRight", "LEFT=1;RIGHT=2", 96, 192},
    {"DenserLeft", "LEFT=2;RIGHT=1", 192, 96},
};
INSTANTIATE_TEST_SUITE_P(Desks, TwoMonitors, ::testing::ValuesIn(kDoubleDesks),
                         [](const ::testing::TestParamInfo<Desk>& desk) { return desk.param.Name; });

// A maximised window sent to the other monitor, as a window manager's key or `xdotool
// windowmove` sends it (the window manager keeps it maximised and moves it whole): there it is
// laid out at that monitor's density, back again at the first one's, and restored it has the
// design size in inches at the density of the monitor it is restored on. Started on LEFT.
class MaximisedMoved : public Monitors {
protected:
    bool Maximised() { return HasState(session.X(), app->Form(), "_NET_WM_STATE_MAXIMIZED_HORZ"); }
    bool OnTheRight() {
        const Box b = RootBounds(session.X(), app->Form());
        return b.Left + b.Width / 2 >= kMonitorWidth;
    }
    // Sends the maximised window to the other monitor and waits until it is there, still maximised.
    void SendTo(bool right) {
        RequestMove(session.X(), app->Form(), right ? kMonitorWidth + 100 : 100, 100);
        ASSERT_TRUE(WaitUntil([&] { return OnTheRight() == right; }))
            << "the window manager did not move the window: at " << RootBounds(session.X(), app->Form());
        EXPECT_TRUE(Maximised()) << "the move restored the window";
    }
};

TEST_P(MaximisedMoved, TakesTheDensityOfTheMonitorItIsSentTo) {
    const Desk& desk = GetParam();
    Start(300);
    const ClientSize normal = At(desk.LeftPpi, expectations::DesignClient);
    ExpectSettled(normal, desk.LeftPpi);
    RequestMaximised(session.X(), app->Form(), true);
    ASSERT_TRUE(WaitUntil([&] { return Maximised(); }));
    ASSERT_TRUE(WaitUntil([&] { return app->Client().Width > normal.Width && app->Client().Width <= kMonitorWidth; }));
    const ClientSize maximised = app->Client();
    ExpectSettled(maximised, desk.LeftPpi);
    for (const bool right : {true, false, true}) {
        SCOPED_TRACE(right ? "sent to RIGHT" : "sent back to LEFT");
        ASSERT_NO_FATAL_FAILURE(SendTo(right));
        // The monitors are of one size: maximised, it has the same client area on either.
        ExpectSettled(maximised, right ? desk.RightPpi : desk.LeftPpi, desk.LeftPpi);
    }
    // Openbox puts a restored window back where it was before it was maximised, on LEFT.
    SCOPED_TRACE("restored from RIGHT");
    RequestMaximised(session.X(), app->Form(), false);
    ASSERT_TRUE(WaitUntil([&] { return !Maximised() && app->Client().Width < maximised.Width; }));
    const int ppi = OnTheRight() ? desk.RightPpi : desk.LeftPpi;
    ExpectSettled(expectations::Scale(normal, ppi, desk.LeftPpi), ppi, desk.LeftPpi);
}

// Factors 2 and 1.5, the denser monitor on either side: sent from 1 to the denser one and back,
// and from the denser one to 1 and back.
const Desk kMaximisedMoves[] = {
    {"ToDoubleAndBack", "LEFT=1;RIGHT=2", 96, 192},
    {"FromDoubleAndBack", "LEFT=2;RIGHT=1", 192, 96},
    {"ToOneAndAHalfAndBack", "LEFT=1;RIGHT=1.5", 96, 144},
    {"FromOneAndAHalfAndBack", "LEFT=1.5;RIGHT=1", 144, 96},
};
INSTANTIATE_TEST_SUITE_P(Desks, MaximisedMoved, ::testing::ValuesIn(kMaximisedMoves),
                         [](const ::testing::TestParamInfo<Desk>& desk) { return desk.param.Name; });

// A plain Qt program with the same controls and Qt's own scaling, started on the same
// monitor, comes up as large: on this desktop the program looks the size of every other Qt
// program there. Compared on the first monitor: Qt 6.4 takes a new window's scale from the
// monitor it is created on, which is the first one whatever it is told, and keeps it wherever
// the window manager then puts the window (on RIGHT the plain program comes up at LEFT's
// scale). Qt rounds a half pixel its own way, so a pixel either way is the same size.
class PlainQt : public Monitors {};

TEST_P(PlainQt, ComesUpAsLargeAsAPlainQtProgram) {
    const int ppi = GetParam().LeftPpi;
    Start(300);
    ExpectSettled(At(ppi, expectations::DesignClient), ppi);
    const ClientSize ours = app->Client();

    ::Display* x = session.X();
    Process plain({PLAIN_FORM}, {{"QT_SCREEN_SCALE_FACTORS", GetParam().Factors}}, session.WorkDir() / "plain.log");
    ::Window form = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (::Window w : ClientWindowsOf(x, plain.Pid()))
            if (Utf8Property(x, w, "_NET_WM_NAME") == std::string("Plain form") && GeometryOf(x, w).Viewable) form = w;
        return form != 0;
    }, kStartPatience)) << "the plain program's window did not appear";
    auto near = [&](ClientSize plainSize) {
        return std::abs(plainSize.Width - ours.Width) <= 1 && std::abs(plainSize.Height - ours.Height) <= 1;
    };
    WaitUntil([&] { return near(ClientSizeOf(x, form)); });
    EXPECT_TRUE(near(ClientSizeOf(x, form))) << "plain Qt program " << ClientSizeOf(x, form) << ", the program " << ours;
}

const Desk kFirstMonitorScales[] = {
    {"At125", "LEFT=1.25;RIGHT=1", 120, 96},
    {"At150", "LEFT=1.5;RIGHT=1", 144, 96},
    {"At175", "LEFT=1.75;RIGHT=1", 168, 96},
    {"At200", "LEFT=2;RIGHT=1", 192, 96},
};
INSTANTIATE_TEST_SUITE_P(Desks, PlainQt, ::testing::ValuesIn(kFirstMonitorScales),
                         [](const ::testing::TestParamInfo<Desk>& desk) { return desk.param.Name; });

}  // namespace
