// The simulated monitor (SimulateMonitor, ScaledFrameRequests): Wine gives every monitor the
// system's density, so the program's ways to the density functions (its imports, GetProcAddress)
// are pointed at the probe's own, or find nothing where the simulated Windows lacks them.
#include <windows.h>

#include <shellscalingapi.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "Imports.h"
#include "Protocol.h"

namespace probe {

namespace {

using protocol::SimulatedSystem;

std::atomic<int> monitorPpi{0};
std::atomic<SimulatedSystem> simulated{SimulatedSystem::FrameRefused};
std::mutex stateLock;
protocol::ScaledFrameRequests requests;
std::vector<int> densitiesSoFar;  // of every monitor the window has been on

using ScaledFrameFn = BOOL(WINAPI*)(HWND);
using FrameForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using DpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

// Wine's own function: the probe's imports are never rewired, nor its lookups.
template <class F>
F Wine(const wchar_t* dll, const char* name) {
    const HMODULE module = GetModuleHandleW(dll);
    return module ? AsFunction<F>(GetProcAddress(module, name)) : nullptr;
}

// What Windows 8.1 lacks of user32's density functions: those of Windows 10 1607 and later.
bool Since1607(std::string_view name) {
    static constexpr std::string_view since1607[] = {
        "GetDpiForWindow", "GetDpiForSystem", "GetSystemMetricsForDpi", "AdjustWindowRectExForDpi",
        "SystemParametersInfoForDpi", "EnableNonClientDpiScaling", "GetThreadDpiAwarenessContext",
        "SetThreadDpiAwarenessContext", "GetWindowDpiAwarenessContext", "GetAwarenessFromDpiAwarenessContext",
        "AreDpiAwarenessContextsEqual", "IsValidDpiAwarenessContext", "SetProcessDpiAwarenessContext",
        "GetDpiFromDpiAwarenessContext", "GetSystemDpiForProcess", "SetThreadDpiHostingBehavior",
        "GetThreadDpiHostingBehavior", "GetWindowDpiHostingBehavior", "SetDialogDpiChangeBehavior",
        "GetDialogDpiChangeBehavior", "SetDialogControlDpiChangeBehavior", "GetDialogControlDpiChangeBehavior"};
    return std::find(std::begin(since1607), std::end(since1607), name) != std::end(since1607);
}

UINT WINAPI DpiForWindow(HWND) { return static_cast<UINT>(monitorPpi.load()); }

// The effective density of any monitor is the simulated one; other kinds are Wine's.
HRESULT WINAPI DpiForMonitor(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* x, UINT* y) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (type != MDT_EFFECTIVE_DPI || !GetMonitorInfoW(monitor, &info)) {
        static const auto wine = Wine<DpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
        return wine ? wine(monitor, type, x, y) : E_INVALIDARG;
    }
    if (!x || !y) return E_INVALIDARG;
    *x = *y = static_cast<UINT>(monitorPpi.load());
    return S_OK;
}

BOOL WINAPI ScaledFrame(HWND window) {
    static const auto wine = Wine<ScaledFrameFn>(L"user32.dll", "EnableNonClientDpiScaling");
    const BOOL answer = simulated == SimulatedSystem::FrameScaled ? TRUE : wine ? wine(window) : FALSE;
    const std::lock_guard lock(stateLock);
    ++requests.Count;
    requests.LastWindow = window;
    requests.LastAnswer = answer;
    return answer;
}

// Where the frame is granted, Wine still draws the system's: that is the frame at the density of
// every monitor the window has been on, and at any other density it is scaled from the monitor's,
// so a program that measures its frame at the wrong density is off by the difference, as on Windows.
BOOL WINAPI FrameForDpi(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle, UINT dpi) {
    if (simulated != SimulatedSystem::FrameScaled) {
        static const auto wine = Wine<FrameForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
        return wine && wine(rect, style, menu, exStyle, dpi);
    }
    const RECT client = *rect;
    if (!AdjustWindowRectEx(rect, style, menu, exStyle)) return FALSE;
    const int ppi = static_cast<int>(dpi), at = monitorPpi;
    {
        const std::lock_guard lock(stateLock);
        if (std::find(densitiesSoFar.begin(), densitiesSoFar.end(), ppi) != densitiesSoFar.end()) return TRUE;
    }
    rect->left = client.left - MulDiv(client.left - rect->left, ppi, at);
    rect->top = client.top - MulDiv(client.top - rect->top, ppi, at);
    rect->right = client.right + MulDiv(rect->right - client.right, ppi, at);
    rect->bottom = client.bottom + MulDiv(rect->bottom - client.bottom, ppi, at);
    return TRUE;
}

// The probe's stand-in for a function of that DLL, if it has one.
FARPROC StandIn(const wchar_t* dll, std::string_view name) {
    if (dll == std::wstring_view(L"shcore.dll")) return name == "GetDpiForMonitor" ? AsProc(&DpiForMonitor) : nullptr;
    if (name == "GetDpiForWindow") return AsProc(&DpiForWindow);
    if (name == "EnableNonClientDpiScaling") return AsProc(&ScaledFrame);
    if (name == "AdjustWindowRectExForDpi") return AsProc(&FrameForDpi);
    return nullptr;
}

constexpr const wchar_t* kSimulatedDlls[] = {L"user32.dll", L"shcore.dll"};

bool MissingOnTheSimulatedSystem(const wchar_t* dll, std::string_view name) {
    return simulated == SimulatedSystem::MonitorDensityOnly && dll == std::wstring_view(L"user32.dll") && Since1607(name);
}

FARPROC WINAPI LookUp(HMODULE module, LPCSTR name) {
    // A name below 64 Ki is an ordinal, not a pointer.
    const bool byName = reinterpret_cast<ULONG_PTR>(name) > 0xFFFF;
    for (const wchar_t* dll : kSimulatedDlls) {
        // Looked up now: the program may have loaded the DLL only just before.
        const HMODULE simulatedDll = GetModuleHandleW(dll);
        if (!byName || !simulatedDll || module != simulatedDll) continue;
        if (MissingOnTheSimulatedSystem(dll, name)) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        if (const FARPROC standIn = StandIn(dll, name)) return standIn;
    }
    return GetProcAddress(module, name);
}

bool Rewire() {
    return ForEachImport([](const ImportSlot& import) {
        FARPROC target = nullptr;
        if (import.Function == "GetProcAddress") target = AsProc(&LookUp);
        for (const wchar_t* dll : kSimulatedDlls)
            if (SameDll(import.Dll, dll)) target = StandIn(dll, import.Function);
        return !target || *import.Slot == target || Redirect(import.Slot, target);
    });
}

bool ImportsNothingMissing() {
    return ForEachImport([](const ImportSlot& import) {
        return std::none_of(std::begin(kSimulatedDlls), std::end(kSimulatedDlls), [&](const wchar_t* dll) {
            return SameDll(import.Dll, dll) && MissingOnTheSimulatedSystem(dll, import.Function);
        });
    });
}

}  // namespace

}  // namespace probe

namespace protocol {

Outcome SimulateMonitor::Handle(const Question& asked, SimulateMonitor&, Name&) {
    using namespace probe;
    static const bool rewired = Rewire();
    simulated = asked.System;
    monitorPpi = asked.Ppi;
    {
        const std::lock_guard lock(stateLock);
        densitiesSoFar.push_back(asked.Ppi);
    }
    if (!rewired) return Outcome::CannotRewire;
    return ImportsNothingMissing() ? Outcome::Answered : Outcome::ImportsMissing;
}

Outcome ScaledFrameRequests::Handle(const Question&, ScaledFrameRequests& answer, Name&) {
    const std::lock_guard lock(probe::stateLock);
    answer = probe::requests;
    return Outcome::Answered;
}

}  // namespace protocol
