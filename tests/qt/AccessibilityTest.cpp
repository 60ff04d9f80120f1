// The Linux program as a screen reader finds it: its accessibility tree read from outside
// through AT-SPI (the desktop's accessibility bus), at the design density and at twice it.
// The tree must name the application, present the form as a window (a frame) with the
// caption as its name, the memo and the edit as text with their contents, the button by its
// caption, follow the focus as Tab moves it, and give every bound in the screen's pixels
// where the shared oracle puts the control.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "Desktop.h"

using namespace xdriver;
using nlohmann::json;

namespace {

class Accessibility : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { EXPECT_EQ(app.Close(), 0); }

    // The tree once the program is on the bus with its form and three controls.
    AccessibleTree Tree() {
        return AccessibleTree::ReadWhenReady(desktop, app.Program().Pid());
    }

    // Where the X server has the form's client area on the screen.
    Box FormOnScreen() {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(session.X(), app.Form(), session.Root(), 0, 0, &x, &y, &child);
        const ClientSize client = app.Client();
        return {x, y, client.Width, client.Height};
    }

    const int ppi = GetParam();
    Session session{ppi};
    DesktopSession desktop{session};
    RunningForm app{session, desktop.Own(ANCHORFORM_PROGRAM), desktop.ProgramEnvironment(), desktop.Launcher()};
};

// A bound relative to the form's client area, as the oracle gives it.
Box Within(const Box& form, const Box& control) {
    return {control.Left - form.Left, control.Top - form.Top, control.Width, control.Height};
}

TEST_P(Accessibility, TreeNamesAndPlacesEverything) {
    const AccessibleTree tree = Tree();
    EXPECT_EQ(tree.Application().value("role", ""), "application");
    EXPECT_EQ(tree.Application().value("name", ""), "AnchorForm");

    // The form: the application's one window, announced by its caption, exactly the client
    // area X shows. (Qt also lists the memo's unused scroll bars' containers beside it, hidden
    // and without area.)
    const json form = tree.ShownWindow();
    EXPECT_EQ(form.value("role", ""), "frame");
    EXPECT_EQ(form.value("name", ""), kCaption);
    const Box onScreen = FormOnScreen();
    EXPECT_EQ(BoxOf(form, "screen"), onScreen);
    EXPECT_EQ((ClientSize{onScreen.Width, onScreen.Height}), expectations::At(ppi, expectations::DesignClient));

    // The controls, directly in the form, in tab order.
    const json& controls = form.at("children");
    ASSERT_EQ(controls.size(), 3u) << form.dump(1);
    const json &memo = controls.at(0), &button = controls.at(1), &edit = controls.at(2);
    const FormLayout expected = expectations::DesignLayoutAt(ppi);

    EXPECT_EQ(memo.value("role", ""), "text");
    EXPECT_TRUE(HasState(memo, "multi-line")) << memo.at("states");
    EXPECT_TRUE(HasState(memo, "editable")) << memo.at("states");
    EXPECT_EQ(memo.value("text", ""), "Memo1\n");
    EXPECT_EQ(Within(onScreen, BoxOf(memo, "screen")), expected.Memo);

    EXPECT_EQ(button.value("role", ""), "push button");
    EXPECT_EQ(button.value("name", ""), "Button1");
    EXPECT_EQ(Within(onScreen, BoxOf(button, "screen")), expected.Button);

    EXPECT_EQ(edit.value("role", ""), "text");
    EXPECT_FALSE(HasState(edit, "multi-line")) << edit.at("states");
    EXPECT_TRUE(HasState(edit, "editable")) << edit.at("states");
    EXPECT_EQ(edit.value("text", ""), "Edit1");
    EXPECT_EQ(Within(onScreen, BoxOf(edit, "screen")), expected.Edit);
}

// Bounds follow the layout, not the design: after a resize the tree has the new places.
TEST_P(Accessibility, BoundsFollowAResize) {
    const expectations::ClientSize size = expectations::At(ppi, {754, 406});
    const FormLayout expected = expectations::AnchoredLayout(size, ppi);
    app.ResizeAndSettle(size, AsShown(expected));
    ASSERT_EQ(app.Client(), size);
    FormLayout seen;
    WaitUntil([&] {
        const AccessibleTree tree = Tree();
        const json form = tree.ShownWindow();
        const Box onScreen = BoxOf(form, "screen");
        const json& controls = form.at("children");
        seen = {Within(onScreen, BoxOf(controls.at(0), "screen")), Within(onScreen, BoxOf(controls.at(1), "screen")),
                Within(onScreen, BoxOf(controls.at(2), "screen"))};
        return seen == expected && Box{onScreen.Left, onScreen.Top, size.Width, size.Height} == onScreen;
    }, kPatience, 200ms);
    EXPECT_EQ(seen, expected);
}

// One control at a time says focused (read by what it is, AccessibleTree::FocusedControl).
TEST_P(Accessibility, FocusedStateFollowsTab) {
    EXPECT_EQ(SettledFocus(desktop, app.Program().Pid(), "Memo1"), "Memo1");
    for (const char* next : {"Button1", "Edit1", "Memo1"}) {
        SCOPED_TRACE(std::string("Tab to ") + next);
        PressKey(session.X(), XK_Tab);
        EXPECT_EQ(SettledFocus(desktop, app.Program().Pid(), next), next);
    }
}

INSTANTIATE_TEST_SUITE_P(AtDensity, Accessibility, ::testing::Values(96, 192),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "ppi"; });

}  // namespace
