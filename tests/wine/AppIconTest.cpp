// The icon the running program shows: its form window's caption and taskbar button take
// the window's icons, and those must be MAINICON's own pictures at the sizes Windows asks for.
// Wine does not hand another process's class icon out, so this program hosts the real binding
// and main form itself, carrying the same resources as AnchorForm.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include <string>

#include "ResourceReading.h"
#include "forms/Unit1.h"
#include "ui/core/Application.h"

using namespace resources;

namespace {

HWND OwnWindowOfClass(const wchar_t* className) {
    struct Search {
        const wchar_t* ClassName;
        HWND Found = nullptr;
    } search{className};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            wchar_t name[256] = {};
            GetClassNameW(window, name, 256);
            if (std::wstring(name) != s.ClassName) return TRUE;
            s.Found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// MAINICON's picture for a size, taken straight from the module's icon group the way Windows
// picks one, rather than through LoadImageW as the binding does.
IconImage MainIconPicture(int width, int height) {
    const Module self = Module::Current();
    const auto group = self.Data(RT_GROUP_ICON, ResourceName(L"MAINICON"), kUsEnglish);
    if (!group) return {};
    const int id = LookupIconIdFromDirectoryEx(reinterpret_cast<BYTE*>(const_cast<std::byte*>(group->data())), TRUE,
                                               width, height, LR_DEFAULTCOLOR);
    const auto image = self.Data(RT_ICON, ResourceName(static_cast<WORD>(id)), kUsEnglish);
    if (!image) return {};
    HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<std::byte*>(image->data())),
                                          static_cast<DWORD>(image->size()), TRUE, 0x00030000, width, height,
                                          LR_DEFAULTCOLOR);
    IconImage pixels = IconPixels(icon);
    if (icon) DestroyIcon(icon);
    return pixels;
}

class ApplicationIcon : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        application_ = std::make_unique<ui::ApplicationScope>(ui::MakePlatform());
        ui::Application->Initialize();
        ui::Application->CreateForm<Form1>();
    }
    static void TearDownTestSuite() { application_.reset(); }
    void SetUp() override {
        window_ = OwnWindowOfClass(L"TForm1");
        ASSERT_TRUE(window_) << "the main form has no window";
    }

    // The icon the window shows: one given by WM_SETICON wins over its class's.
    HICON Shown(WPARAM which, int classIndex) const {
        if (auto icon = reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, which, 0))) return icon;
        return reinterpret_cast<HICON>(GetClassLongPtrW(window_, classIndex));
    }

    HWND window_ = nullptr;
    static inline std::unique_ptr<ui::ApplicationScope> application_;
};

struct IconUse {
    const char* Name;
    WPARAM Which;
    int ClassIndex;
    int WidthMetric, HeightMetric;
};
// Caption and taskbar take the small icon or the large one, Alt+Tab the large one.
constexpr IconUse kUses[] = {
    {"large", ICON_BIG, GCLP_HICON, SM_CXICON, SM_CYICON},
    {"small", ICON_SMALL, GCLP_HICONSM, SM_CXSMICON, SM_CYSMICON},
};

TEST_F(ApplicationIcon, FormWindowShowsMainIconsOwnPictureAtEachSize) {
    for (const IconUse& use : kUses) {
        SCOPED_TRACE(use.Name);
        const int width = GetSystemMetrics(use.WidthMetric);
        const int height = GetSystemMetrics(use.HeightMetric);
        const IconImage expected = MainIconPicture(width, height);
        ASSERT_EQ(expected.Width, width) << "MAINICON has no picture for " << width << " px in this program";
        ASSERT_FALSE(expected.Colour.empty());

        const IconImage shown = IconPixels(Shown(use.Which, use.ClassIndex));
        EXPECT_EQ(shown.Width, width);
        EXPECT_EQ(shown.Height, height);
        // Not a stock icon, and not another size of the picture stretched to fit.
        EXPECT_TRUE(shown == expected) << "the window's " << use.Name << " icon is not MAINICON's " << width
                                       << " px picture";
    }
}

}  // namespace
