// The window moves to a monitor of another density in each state a window can be in: the
// system tells the program with WM_DPICHANGED (sent here in-process as the system sends it,
// with a suggested window rectangle). The controls, their margins and the font follow, at
// once and after restoring, and a later resize keeps the new density's margins.
#include <gtest/gtest.h>

#include <future>
#include <ostream>
#include <string>
#include <thread>

#include "Driver.h"

using namespace driver;

namespace {

static_assert(ANCHORFORM_WINE_DPI == 96, "the density changes start from a prefix of 96 pixels per inch");

Extent SizeAt(int ppi, expectations::ClientSize at96) { return FromShared(expectations::At(ppi, at96)); }

class DensityChange : public ::testing::Test {
protected:
    void SetUp() override { app = RunningForm::Start(WinePath(ANCHORFORM_EXE)); }
    void TearDown() override {
        if (app.Form) {
            EXPECT_EQ(app.Close(), 0u);
        }
    }

    RECT Suggestion(int newPpi, int oldPpi) const { return SuggestedRect(app.Form, newPpi, oldPpi); }

    void ExpectFontAt(int ppi) const {
        for (HWND control : {app.Memo, app.Button, app.Edit}) {
            const auto font = Ask<protocol::Font>(app.Program, control);
            ASSERT_TRUE(font.Given);
            EXPECT_EQ(font.Logical.lfHeight, -expectations::Scale(11, ppi, 96));
        }
    }

    // The layout is the anchored one of whatever client area the window has now.
    void ExpectAnchoredAt(int ppi, const char* when) const {
        ASSERT_TRUE(Answers(app.Form));
        const Extent client = ClientSize(app.Form);
        EXPECT_EQ(CurrentLayout(app), ExpectedLayout(client, ppi)) << when << ", client " << client;
    }

    // Back to the design size in inches at `ppi`: the design layout at that density.
    void ExpectDesignAfterResizeAt(int ppi) const {
        SetClientSize(app.Form, SizeAt(ppi, expectations::DesignClient));
        ASSERT_EQ(ClientSize(app.Form), SizeAt(ppi, expectations::DesignClient));
        EXPECT_EQ(CurrentLayout(app), Shown(FromShared(expectations::DesignLayoutAt(ppi))));
    }

    RunningForm app;
};

TEST_F(DensityChange, DoubledTakesTheSuggestedRectangle) {
    const Bounds outer = WindowBounds(app.Form);
    const Extent client = ClientSize(app.Form);
    const RECT suggested{outer.Left + 10, outer.Top + 10, outer.Left + 10 + (outer.Width - client.Width) + 1108,
                         outer.Top + 10 + (outer.Height - client.Height) + 612};
    ASSERT_TRUE(SendDensityChange(app, 192, suggested));

    EXPECT_EQ(WindowBounds(app.Form),
              (Bounds{suggested.left, suggested.top, suggested.right - suggested.left, suggested.bottom - suggested.top}));
    EXPECT_EQ(ClientSize(app.Form), (Extent{1108, 612}));
    EXPECT_EQ(CurrentLayout(app), Shown(FromShared(expectations::DesignLayoutAt(192))));
    ExpectFontAt(192);
    for (const expectations::Row& step : expectations::HandResizes192) {
        SCOPED_TRACE(step.Name);
        SetClientSize(app.Form, FromShared(step.Client));
        EXPECT_EQ(CurrentLayout(app), Shown(FromShared(step.Layout)));
    }
}

// A window at a size of the shared table, in each state it can be in, moved to a monitor of
// 144 pixels per inch; then restored, and resized back to the design size in inches.
struct StateAtTheChange {
    const char* Name;
    expectations::ClientSize Before;  // at 96 pixels per inch
    WPARAM Command;                   // the system menu command that puts it there; 0 for none
};
void PrintTo(const StateAtTheChange& state, std::ostream* out) { *out << state.Name; }
const StateAtTheChange kStatesAtTheChange[] = {
    {"NormalWindowAtANonDesignSize", expectations::BeforeMinimise, 0},
    {"MaximisedThenRestored", expectations::BeforeMaximise, SC_MAXIMIZE},
    {"MinimisedThenRestored", expectations::BeforeMinimise, SC_MINIMIZE},
};

class DensityChangeInAState : public DensityChange, public ::testing::WithParamInterface<StateAtTheChange> {
protected:
    bool InState(WPARAM command) const { return command == SC_MAXIMIZE ? IsZoomed(app.Form) : IsIconic(app.Form); }

    // The window rectangle the system suggests with the change, for the window as it is now.
    void SuggestionFor(const StateAtTheChange& state, RECT& suggested) const {
        if (state.Command == SC_MAXIMIZE) {
            // The maximised window's own rectangle, and no size message after it: the program
            // lays out the maximised client area at the new density by itself.
            const Bounds outer = WindowBounds(app.Form);
            suggested = {outer.Left, outer.Top, outer.Left + outer.Width, outer.Top + outer.Height};
        } else if (state.Command == SC_MINIMIZE) {
            // For a minimised window: its normal placement, scaled.
            WINDOWPLACEMENT placement{};
            placement.length = sizeof placement;
            ASSERT_TRUE(GetWindowPlacement(app.Form, &placement));
            const RECT normal = placement.rcNormalPosition;
            const Extent client = SizeAt(96, state.Before);
            const LONG frameWidth = normal.right - normal.left - client.Width;
            const LONG frameHeight = normal.bottom - normal.top - client.Height;
            const Extent scaled = SizeAt(144, state.Before);
            suggested = {normal.left, normal.top, normal.left + frameWidth + scaled.Width, normal.top + frameHeight + scaled.Height};
        } else {
            suggested = Suggestion(144, 96);
        }
    }
};

// The controls, their margins and the font follow at once where the window is on the screen,
// and after restoring in every state; restored, the window has kept its size in inches.
TEST_P(DensityChangeInAState, LayoutAndFontFollow) {
    const StateAtTheChange& state = GetParam();
    const Extent scaled = SizeAt(144, state.Before);
    SetClientSize(app.Form, SizeAt(96, state.Before));
    if (state.Command) {
        SystemCommand(app.Form, state.Command);
        ASSERT_TRUE(InState(state.Command));
    }
    const Extent entered = ClientSize(app.Form);
    RECT suggested{};
    ASSERT_NO_FATAL_FAILURE(SuggestionFor(state, suggested));
    ASSERT_TRUE(SendDensityChange(app, 144, suggested));

    if (state.Command) {
        EXPECT_TRUE(InState(state.Command));
    }
    if (state.Command != SC_MINIMIZE) {
        // A maximised window keeps the screen's client area; a normal one scales its own.
        EXPECT_EQ(ClientSize(app.Form), state.Command == SC_MAXIMIZE ? entered : scaled);
        ExpectAnchoredAt(144, "after the change");
        EXPECT_EQ(CurrentLayout(app).Memo.Left, 12);
        ExpectFontAt(144);
    }
    if (state.Command) {
        SystemCommand(app.Form, SC_RESTORE);
        ASSERT_FALSE(InState(state.Command));
        EXPECT_EQ(ClientSize(app.Form), scaled);
        ExpectAnchoredAt(144, "restored");
        EXPECT_EQ(CurrentLayout(app).Memo.Left, 12);
        ExpectFontAt(144);
    }
    ExpectDesignAfterResizeAt(144);
}

INSTANTIATE_TEST_SUITE_P(States, DensityChangeInAState, ::testing::ValuesIn(kStatesAtTheChange),
                         [](const ::testing::TestParamInfo<StateAtTheChange>& state) { return std::string(state.param.Name); });

// 96, 150 %, 125 % and back: every step exact, and the end exactly the start.
TEST_F(DensityChange, RoundTripEndsWhereItStarted) {
    const driver::Layout start = CurrentLayout(app);
    ASSERT_EQ(start, Shown(FromShared(expectations::DesignLayoutAt(96))));
    int from = 96;
    for (const int ppi : {144, 120, 96}) {
        SCOPED_TRACE(ppi);
        ASSERT_TRUE(SendDensityChange(app, ppi, Suggestion(ppi, from)));
        EXPECT_EQ(ClientSize(app.Form), SizeAt(ppi, expectations::DesignClient));
        EXPECT_EQ(CurrentLayout(app), Shown(FromShared(expectations::DesignLayoutAt(ppi))));
        ExpectFontAt(ppi);
        from = ppi;
    }
    EXPECT_EQ(CurrentLayout(app), start);
    ExpectDesignAfterResizeAt(96);
}

}  // namespace

namespace {

// A window of the test's own in front of the program, on a thread of its own that answers
// what the window system sends it while the test waits for the program.
class WindowInFront {
public:
    WindowInFront() {
        std::promise<HWND> made;
        std::future<HWND> window = made.get_future();
        thread_ = std::thread([&made, this] {
            threadId_ = GetCurrentThreadId();
            HWND hwnd = CreateWindowExW(0, L"STATIC", L"In front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            if (hwnd) SetForegroundWindow(hwnd);
            made.set_value(hwnd);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            if (hwnd) DestroyWindow(hwnd);
        });
        window_ = window.get();
    }
    ~WindowInFront() {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND Handle() const { return window_; }

private:
    std::thread thread_;
    DWORD threadId_ = 0;
    HWND window_ = nullptr;
};

}  // namespace

// A maximised window behind another, moved to a monitor of another density, stays behind it:
// taking its new normal placement does not activate it.
TEST_F(DensityChange, AMaximisedWindowBehindAnotherStaysBehindIt) {
    SystemCommand(app.Form, SC_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(app.Form));
    const WindowInFront other;
    ASSERT_NE(other.Handle(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == other.Handle(); })) << "the test's window did not come forward";
    const Bounds outer = WindowBounds(app.Form);
    const RECT suggested{outer.Left, outer.Top, outer.Left + outer.Width, outer.Top + outer.Height};
    ASSERT_TRUE(SendDensityChange(app, 144, suggested));
    EXPECT_TRUE(IsZoomed(app.Form));
    EXPECT_EQ(GetForegroundWindow(), other.Handle()) << "the program's window came forward";
    ExpectAnchoredAt(144, "maximised, behind");
}
