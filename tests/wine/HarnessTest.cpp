// The harness gives each program the screen density its prefix was made for, both to the
// device context and to windows; a prefix that silently stayed at 96 would make every
// high-density test meaningless.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(WineHarness, ScreenDensityIsThePrefixs) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    const int x = GetDeviceCaps(screen, LOGPIXELSX);
    const int y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(x, ANCHORFORM_WINE_DPI);
    EXPECT_EQ(y, ANCHORFORM_WINE_DPI);
    EXPECT_EQ(static_cast<int>(GetDpiForSystem()), ANCHORFORM_WINE_DPI);
    EXPECT_EQ(static_cast<int>(GetDpiForWindow(GetDesktopWindow())), ANCHORFORM_WINE_DPI);
}

TEST(WineHarness, HasADisplayWithRoomForEnlargedWindows) {
    EXPECT_GE(GetSystemMetrics(SM_CXSCREEN), 1200);
    EXPECT_GE(GetSystemMetrics(SM_CYSCREEN), 900);
}

}  // namespace
