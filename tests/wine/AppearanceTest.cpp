// AnchorForm.exe as it comes up: its window, its three controls, their font, and how the
// keyboard moves between them.
#include <gtest/gtest.h>

#include "Driver.h"

using namespace driver;

namespace {

class Appearance : public ::testing::Test {
protected:
    void SetUp() override { app = RunningForm::Start(WinePath(ANCHORFORM_EXE)); }
    void TearDown() override { EXPECT_EQ(app.Close(), 0u); }
    RunningForm app;
};

TEST_F(Appearance, WindowHasTheDesignedCaptionClassFrameAndClientSize) {
    const std::wstring caption = Text(app.Form);
    EXPECT_EQ(caption, L"GUI\u3000フォームのサイズ変更にコンポーネント位置を追従") << Narrow(caption);
    EXPECT_EQ(caption.size(), 27u);
    EXPECT_EQ(ClassName(app.Form), L"TForm1");
    EXPECT_EQ(Style(app.Form) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(IsZoomed(app.Form));
    EXPECT_FALSE(IsIconic(app.Form));
    EXPECT_EQ(ClientSize(app.Form), FromShared(expectations::DesignClient));
}

struct ControlCase {
    const char* name;
    HWND RunningForm::*window;
    const wchar_t* className;
    const wchar_t* text;
    LONG_PTR requiredStyle;
    LONG_PTR forbiddenStyle;
    LONG_PTR typeMask;  // a button's kind is a number in the low bits, not a set of flags
    LONG_PTR type;
    LONG_PTR requiredExStyle;
    expectations::Box expectations::FormLayout::*bounds;  // in the shared oracle's design layout
};

const ControlCase kControls[] = {
    {"Memo1", &RunningForm::Memo, L"Edit", L"Memo1\r\n", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN,
     WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL, 0, 0, WS_EX_CLIENTEDGE, &expectations::FormLayout::Memo},
    {"Button1", &RunningForm::Button, L"Button", L"Button1", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, BS_TYPEMASK,
     BS_PUSHBUTTON, 0, &expectations::FormLayout::Button},
    {"Edit1", &RunningForm::Edit, L"Edit", L"Edit1", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, ES_MULTILINE, 0, 0,
     WS_EX_CLIENTEDGE, &expectations::FormLayout::Edit},
};

// The controls are listed in z-order, which is also the order Tab visits them in.
TEST_F(Appearance, ControlsHaveTheirDesignedKindTextStylesAndBoundsInTabOrder) {
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        const HWND w = app.*c.window;
        EXPECT_EQ(ClassName(w), c.className);
        EXPECT_EQ(Text(w), c.text);
        EXPECT_EQ(Style(w) & c.requiredStyle, c.requiredStyle);
        EXPECT_EQ(Style(w) & c.forbiddenStyle, 0);
        EXPECT_EQ(Style(w) & c.typeMask, c.type);
        EXPECT_EQ(ExStyle(w) & c.requiredExStyle, c.requiredExStyle);
        const expectations::Box& b = expectations::DesignLayout.*c.bounds;
        EXPECT_EQ(BoundsInParent(w), (Bounds{b.Left, b.Top, b.Width, b.Height}));
        EXPECT_EQ(GetParent(w), app.Form);
    }
}

TEST_F(Appearance, EveryControlUsesTheFormsTahomaFont) {
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        const auto font = Ask<protocol::Font>(app.Program, app.*c.window);
        ASSERT_TRUE(font.Given) << "the control has the system font";
        EXPECT_STREQ(font.Logical.lfFaceName, L"Tahoma");
        EXPECT_EQ(font.Logical.lfHeight, -11);
    }
}

TEST_F(Appearance, FocusStartsInTheMemo) {
    // Activation first gives the focus to the form itself; the program then passes it on.
    ASSERT_TRUE(WaitUntil([&] {
        const GUITHREADINFO info = GuiThreadInfo(app.Form);
        return info.hwndActive == app.Form && info.hwndFocus && info.hwndFocus != app.Form;
    })) << "no control got the focus";
    EXPECT_EQ(Focus(app.Form), app.Memo);
}

struct TabCase {
    const char* name;
    bool shift;
    HWND RunningForm::*expected[4];  // focus after each press, starting in the memo
};

TEST_F(Appearance, TabCyclesThroughTheControlsInBothDirections) {
    const TabCase cases[] = {
        {"Tab", false, {&RunningForm::Button, &RunningForm::Edit, &RunningForm::Memo, &RunningForm::Button}},
        {"Shift+Tab", true, {&RunningForm::Edit, &RunningForm::Button, &RunningForm::Memo, &RunningForm::Edit}},
    };
    Activate(app.Form);
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts in the memo, where the form's focus begins.
        PostMessageW(app.Memo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(app.Memo, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        ASSERT_TRUE(WaitUntil([&] { return Focus(app.Form) == app.Memo; }));
        for (HWND RunningForm::*next : c.expected) {
            PressKey(VK_TAB, c.shift);
            const HWND want = app.*next;
            EXPECT_TRUE(WaitUntil([&] { return Focus(app.Form) == want; }))
                << "focus went to " << Narrow(ClassName(Focus(app.Form))) << " " << Narrow(Text(Focus(app.Form)));
        }
    }
    // Tab moves the focus and types nothing into the memo or the edit.
    EXPECT_EQ(Text(app.Memo), L"Memo1\r\n");
    EXPECT_EQ(Text(app.Edit), L"Edit1");
}

// Tab that reaches the loop as a message rather than as real input moves the focus too.
TEST_F(Appearance, PostedTabKeyMovesTheFocus) {
    Activate(app.Form);
    ASSERT_TRUE(WaitUntil([&] { return Focus(app.Form) == app.Memo; }));
    PostMessageW(app.Memo, WM_KEYDOWN, VK_TAB, 0x000F0001);
    PostMessageW(app.Memo, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001u));
    EXPECT_TRUE(WaitUntil([&] { return Focus(app.Form) == app.Button; }));
}

}  // namespace
