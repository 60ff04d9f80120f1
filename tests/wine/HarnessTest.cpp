// The harness gives each program the screen density its prefix was made for, both to the
// device context and to windows; a prefix that silently stayed at 96 would make every
// high-density test meaningless.
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>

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

// Without them Wine quietly substitutes other faces, and every text measurement changes.
TEST(WineHarness, FontsTheProgramAndTheWindowFramesUseAreThere) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    for (const wchar_t* face : {L"Tahoma", L"Marlett", L"IPAGothic"}) {
        HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
        HGDIOBJ old = SelectObject(dc, font);
        wchar_t chosen[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, chosen);
        EXPECT_STREQ(chosen, face);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
}

TEST(WineHarness, HasADisplayWithRoomForEnlargedWindows) {
    EXPECT_GE(GetSystemMetrics(SM_CXSCREEN), 1200);
    EXPECT_GE(GetSystemMetrics(SM_CYSCREEN), 900);
}

}  // namespace
