// A program without its form description: the error box, captioned with the program's name,
// and an orderly end once it is confirmed.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>

#include "Driver.h"

using namespace xdriver;

namespace {

TEST(ErrorBox, MissingFormDescriptionIsReportedAndTheProgramEndsWithZero) {
    Session session{96};
    const auto log = session.WorkDir() / "bare.log";
    Process program({BARE_PROGRAM}, {}, log);
    ::Display* x = session.X();

    ::Window box = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (::Window w : ClientWindowsOf(x, program.Pid()))
            if (GeometryOf(x, w).Viewable) box = w;
        return box != 0;
    })) << ReadFile(log);
    EXPECT_EQ(ClientWindowsOf(x, program.Pid()).size(), 1u) << "only the box, no form";
    EXPECT_EQ(Utf8Property(x, box, "_NET_WM_NAME"), "AnchorForm");
    const auto types = AtomProperty(x, box, "_NET_WM_WINDOW_TYPE");
    EXPECT_NE(std::find(types.begin(), types.end(), Intern(x, "_NET_WM_WINDOW_TYPE_DIALOG")), types.end());
    EXPECT_TRUE(HasState(x, box, "_NET_WM_STATE_MODAL"));
    // The text, as the box shows it, is also on the program's standard error.
    EXPECT_NE(ReadFile(log).find("AnchorForm: Resource TForm1 not found.\n"), std::string::npos) << ReadFile(log);
    EXPECT_TRUE(program.Running()) << "the box waits for the user";

    // Enter presses the box's one button.
    RequestActive(x, box);
    ASSERT_TRUE(WaitUntil([&] {
        const auto active = CardinalProperty(x, session.Root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return !active.empty() && static_cast<::Window>(active[0]) == box;
    }));
    PressKey(x, XK_Return);
    EXPECT_EQ(program.WaitForExit(), 0);
}

}  // namespace
