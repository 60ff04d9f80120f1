// Real key presses and clicks: Tab walks the form's tab order, the edit selects its text
// when the focus comes by keyboard but not by a click, and a text box hides its selection
// while the focus is elsewhere. Which control has the focus is read from the accessibility
// bus, as a screen reader follows it; what the controls show, from the X server's pixels.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "Desktop.h"

using namespace xdriver;

namespace {

class Input : public ::testing::Test {
protected:
    // The first activation puts the focus in the memo.
    void SetUp() override { ASSERT_EQ(Focus("Memo1"), "Memo1"); }
    void TearDown() override { EXPECT_EQ(app.Close(), 0); }

    // Waits until `name` has the focus; returns the control that has it then.
    std::string Focus(const std::string& name) { return SettledFocus(desktop, app.Program().Pid(), name); }

    // Pixels of the edit in the style's highlight colours (strongly blue), inside its frame
    // (the selection) or on it (the frame the style draws round the focused control).
    struct Highlight {
        int Inside = 0;
        int Frame = 0;
    };
    Highlight Highlighted() { return Highlighted(app.Edit()); }
    Highlight Highlighted(::Window control) {
        int width = 0, height = 0;
        const auto pixels = Pixels(session.X(), control, width, height);
        Highlight h;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
                const int r = static_cast<int>(p >> 16), b = static_cast<int>(p & 0xFF);
                if (b <= 120 || b <= r + 60) continue;
                const bool inside = x >= 3 && y >= 3 && x < width - 3 && y < height - 3;
                ++(inside ? h.Inside : h.Frame);
            }
        return h;
    }

    Session session{96};
    DesktopSession desktop{session};
    RunningForm app{session, desktop.Own(ANCHORFORM_PROGRAM), desktop.ProgramEnvironment(), desktop.Launcher()};
};

TEST_F(Input, TabAndShiftTabWalkTheTabOrder) {
    struct Press {
        bool shift;
        const char* focused;
    };
    const Press presses[] = {
        {false, "Button1"}, {false, "Edit1"}, {false, "Memo1"},  // round the form, not typed into the memo
        {true, "Edit1"},    {true, "Button1"}, {true, "Memo1"},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(std::string(p.shift ? "Shift+Tab to " : "Tab to ") + p.focused);
        PressKey(session.X(), XK_Tab, p.shift);
        EXPECT_EQ(Focus(p.focused), p.focused);
    }
}

TEST_F(Input, EditSelectsAllWhenTabbedIntoButNotWhenClicked) {
    ASSERT_EQ(Highlighted().Inside, 0);
    PressKey(session.X(), XK_Tab);
    PressKey(session.X(), XK_Tab);
    ASSERT_EQ(Focus("Edit1"), "Edit1");
    EXPECT_TRUE(WaitUntil([&] { return Highlighted().Inside > 50; })) << Highlighted().Inside << " selected pixels";

    PressKey(session.X(), XK_Tab);
    ASSERT_EQ(Focus("Memo1"), "Memo1");
    ASSERT_TRUE(WaitUntil([&] { return Highlighted().Inside == 0 && Highlighted().Frame == 0; }));
    const Box edit = GeometryOf(session.X(), app.Edit()).Bounds;
    Click(session.X(), app.Edit(), edit.Width - 10, edit.Height / 2);
    ASSERT_EQ(Focus("Edit1"), "Edit1");
    // Once the edit has painted itself focused, a selection would be there too: it is made
    // before that paint, when the focus arrives.
    ASSERT_TRUE(WaitUntil([&] { return Highlighted().Frame > 0; }));
    EXPECT_EQ(Highlighted().Inside, 0);
}

// A text box shows its selection only while it has the focus; the selection itself stays, and
// shows again when the focus comes back.
TEST_F(Input, SelectionIsHiddenWhileTheMemoHasNoFocus) {
    PressKey(session.X(), XK_End, /*shift=*/true);  // selects "Memo1"
    ASSERT_TRUE(WaitUntil([&] { return Highlighted(app.Memo()).Inside > 20; })) << Highlighted(app.Memo()).Inside;

    PressKey(session.X(), XK_Tab);
    ASSERT_EQ(Focus("Button1"), "Button1");
    EXPECT_TRUE(WaitUntil([&] { return Highlighted(app.Memo()).Inside == 0; }))
        << Highlighted(app.Memo()).Inside << " pixels of a selection shown without the focus";

    PressKey(session.X(), XK_Tab, /*shift=*/true);
    ASSERT_EQ(Focus("Memo1"), "Memo1");
    EXPECT_TRUE(WaitUntil([&] { return Highlighted(app.Memo()).Inside > 20; })) << "the selection did not come back";
}

}  // namespace
