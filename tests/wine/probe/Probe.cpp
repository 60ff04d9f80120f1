// Runs inside the program under test. Some things are only visible from there: Wine does
// not carry WM_GETFONT between processes, fonts and shared icons are handles of the process
// that made them, and what the program holds is counted from within it.
#include <windows.h>

#include "Holdings.h"
#include "Monitor.h"
#include "ProbeRequest.h"

namespace {

constexpr UINT kPatienceMs = 10000;

bool Ask(HWND window, UINT message, LRESULT& answer) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, 0, 0, SMTO_NORMAL, kPatienceMs, &result)) return false;
    answer = static_cast<LRESULT>(result);
    return true;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI RunProbe(void* parameter) {
    auto& request = *static_cast<driver::ProbeRequest*>(parameter);
    const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(request.Window));
    LRESULT answer = 0;
    switch (request.Question) {
    case driver::ProbeQuestion::Font:
        if (!Ask(window, WM_GETFONT, answer)) return 1;
        request.HasFont = answer != 0 && GetObjectW(reinterpret_cast<HFONT>(answer), sizeof request.Font, &request.Font) != 0;
        break;
    case driver::ProbeQuestion::ErrorIcon:
        if (!Ask(window, STM_GETICON, answer)) return 1;
        // IDI_ERROR by number: its macro follows UNICODE.
        request.IsErrorIcon = answer != 0 && reinterpret_cast<HICON>(answer) == LoadIconW(nullptr, MAKEINTRESOURCEW(32513));
        break;
    case driver::ProbeQuestion::StartCounting:
        switch (probe::StartCounting(request.Named)) {
        case probe::CountingStart::Counting: break;
        case probe::CountingStart::UncountedMaker: return 3;
        case probe::CountingStart::CannotRewire: return 4;
        }
        break;
    case driver::ProbeQuestion::SimulateMonitor:
        if (!probe::SimulateMonitor(request.MonitorPpi)) return 4;
        break;
    case driver::ProbeQuestion::ScaledFrameRequests: {
        const probe::ScaledFrameRequests asked = probe::ScaledFrameRequested();
        request.ScaledFrameRequests = asked.Count;
        request.ScaledFrameWindow = reinterpret_cast<std::uintptr_t>(asked.LastWindow);
        request.ScaledFrameAnswer = asked.LastAnswer;
        break;
    }
    case driver::ProbeQuestion::Holdings: {
        const probe::HeldByProgram held = probe::HeldNow();
        request.HeapBlocks = held.HeapBlocks;
        request.HeapBytes = held.HeapBytes;
        request.GdiObjects = held.GdiObjects;
        request.DeviceContexts = held.DeviceContexts;
        break;
    }
    default:
        return 2;
    }
    request.Answered = 1;
    return 0;
}
