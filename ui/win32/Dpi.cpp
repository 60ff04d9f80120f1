// Per-window density, with fallbacks for systems older than per-monitor awareness.
#include "Dpi.h"

#include <shellscalingapi.h>

#include <optional>

#include "Handles.h"
#include "ui/core/Types.h"

namespace ui::win32 {

namespace {

template <class F>
F FunctionIn(HMODULE module, const char* name) {
    // Casting through a generic function pointer keeps the conversion well-defined.
    return module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}

template <class F>
F FunctionOf(const wchar_t* module, const char* name) {
    return FunctionIn<F>(GetModuleHandleW(module), name);
}

template <class F>
F User32Function(const char* name) {
    return FunctionOf<F>(L"user32.dll", name);
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using LoadIconWithScaleDownFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

int ScreenDpi() {
    WindowDC screen(nullptr);
    // Without a screen to ask, Windows' own default, which the layer's design density is.
    return screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : DesignDensity;
}

// Windows 8.1 and early 10 know a monitor's density, not a window's, through shcore: not imported
// (it is missing before 8.1), so loaded by name from the system's folder and kept for the process.
std::optional<int> MonitorDpi(HWND window) {
    static const UniqueModule shcore(LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    static const auto getDpiForMonitor = FunctionIn<GetDpiForMonitorFn>(shcore.get(), "GetDpiForMonitor");
    UINT x = 0, y = 0;
    if (!getDpiForMonitor ||
        FAILED(getDpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &x, &y)) || y == 0)
        return std::nullopt;
    return static_cast<int>(y);
}

}  // namespace

int WindowDpi(HWND window) {
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow)
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) return static_cast<int>(dpi);
    if (const std::optional<int> dpi = MonitorDpi(window)) return *dpi;
    return SystemDpi();
}

int SystemDpi() {
    static const auto getDpiForSystem = User32Function<GetDpiForSystemFn>("GetDpiForSystem");
    if (getDpiForSystem)
        if (const UINT dpi = getDpiForSystem(); dpi != 0) return static_cast<int>(dpi);
    return ScreenDpi();
}

bool AskForScaledFrame(HWND window) {
    static const auto enable = User32Function<EnableNonClientDpiScalingFn>("EnableNonClientDpiScaling");
    return enable && enable(window);
}

void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
    static const auto adjustForDpi = User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    if (adjustForDpi && adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))) return;
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

int MetricForDpi(int index, int dpi) {
    static const auto forDpi = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (forDpi)
        if (const int value = forDpi(index, static_cast<UINT>(dpi)); value != 0) return value;
    return GetSystemMetrics(index);
}

HICON LoadIconAtSize(HINSTANCE instance, const wchar_t* name, int width, int height) {
    // The version the manifest binds the program to is the one loaded by now.
    static const auto scaleDown = FunctionOf<LoadIconWithScaleDownFn>(L"comctl32.dll", "LoadIconWithScaleDown");
    HICON icon = nullptr;
    if (scaleDown && SUCCEEDED(scaleDown(instance, name, width, height, &icon))) return icon;
    return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, width, height, 0));
}

}  // namespace ui::win32
