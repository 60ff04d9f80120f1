// The program from the Debian package, unpacked into a scratch root with dpkg-deb -x, needs
// nothing from the build tree: it starts on a virtual display and shows the form as designed.
#include <gtest/gtest.h>

#include "Driver.h"

using namespace xdriver;

TEST(UnpackedPackage, ProgramStartsWithTheDesignLayout) {
    Session session{expectations::DesignPpi};
    RunningForm app{session, UNPACKED_PROGRAM};
    EXPECT_TRUE(WaitUntil([&] { return app.Client() == expectations::DesignClient; })) << "client " << app.Client();
    EXPECT_EQ(app.SettledLayout(AsShown(expectations::DesignLayout)), AsShown(expectations::DesignLayout));
    EXPECT_EQ(Utf8Property(session.X(), app.Form(), "_NET_WM_NAME"), kCaption);
    EXPECT_EQ(app.Close(), 0);
}
