// The simulated monitor: the program's ways to the window system's density functions are
// pointed at the probe's own. A program finds them through its import table or by name
// through GetProcAddress (where a function may be missing on older systems); both are
// covered.
#include "Monitor.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>

#include "Imports.h"

namespace probe {

namespace {

std::atomic<int> monitorPpi{0};
std::atomic<bool> grantScaledFrames{false};
std::mutex requestsLock;
ScaledFrameRequests requests;

using ScaledFrameFn = BOOL(WINAPI*)(HWND);

UINT WINAPI DpiForWindow(HWND) { return static_cast<UINT>(monitorPpi.load()); }

BOOL WINAPI ScaledFrame(HWND window) {
    // The probe's own imports are not rewired: this is Wine's.
    static const auto wine =
        AsFunction<ScaledFrameFn>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "EnableNonClientDpiScaling"));
    const BOOL answer = grantScaledFrames ? TRUE : wine ? wine(window) : FALSE;
    const std::lock_guard lock(requestsLock);
    ++requests.Count;
    requests.LastWindow = window;
    requests.LastAnswer = answer;
    return answer;
}

// The probe's stand-in for a user32 function of that name, if it has one.
FARPROC StandIn(std::string_view name) {
    if (name == "GetDpiForWindow") return AsProc(&DpiForWindow);
    if (name == "EnableNonClientDpiScaling") return AsProc(&ScaledFrame);
    return nullptr;
}

FARPROC WINAPI LookUp(HMODULE module, LPCSTR name) {
    // A name below 64 Ki is an ordinal, not a pointer.
    const bool byName = reinterpret_cast<ULONG_PTR>(name) > 0xFFFF;
    if (byName && module == GetModuleHandleW(L"user32.dll"))
        if (const FARPROC standIn = StandIn(name)) return standIn;
    return GetProcAddress(module, name);
}

bool Rewire() {
    return ForEachImport([](const ImportSlot& import) {
        FARPROC target = nullptr;
        if (import.Function == "GetProcAddress") target = AsProc(&LookUp);
        if (SameDll(import.Dll, L"user32.dll")) target = StandIn(import.Function);
        return !target || *import.Slot == target || Redirect(import.Slot, target);
    });
}

}  // namespace

bool SimulateMonitor(int ppi, bool frameScales) {
    static const bool rewired = Rewire();
    monitorPpi = ppi;
    grantScaledFrames = frameScales;
    return rewired;
}

ScaledFrameRequests ScaledFrameRequested() {
    const std::lock_guard lock(requestsLock);
    return requests;
}

}  // namespace probe
