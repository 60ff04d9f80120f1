// Runs inside the program under test. Some things are only visible from there: Wine does
// not carry WM_GETFONT between processes, fonts and shared icons are handles of the process
// that made them, and what the program holds is counted from within it.
//
// The driver starts it once, on a thread of its own in the program while the program is held
// before its first instruction, and asks it to serve; every later question comes on its pipe.
// A thread the driver started in the running program would be a hazard: Wine starts it from
// whatever the program's thread is doing, in a signal handler, and a program caught inside
// the C library's malloc (painting, say) then waits for its own heap's lock for ever, or has
// its heap corrupted.
#include <windows.h>

#include "Holdings.h"
#include "Monitor.h"
#include "ProbeRequest.h"

namespace {

constexpr UINT kPatienceMs = 10000;

bool Ask(HWND window, UINT message, LRESULT& answer, WPARAM parameter = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, parameter, 0, SMTO_NORMAL, kPatienceMs, &result)) return false;
    answer = static_cast<LRESULT>(result);
    return true;
}

// An icon's width and height; none for no icon.
void SizeOf(HICON icon, std::int32_t (&size)[2]) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return;
    BITMAP bitmap{};
    if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap)) {
        size[0] = bitmap.bmWidth;
        size[1] = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;  // a mask holds both halves
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
}

// Where the driver's rectangles are kept for the program to read (WM_DPICHANGED's).
RECT placed{};

DWORD Answer(driver::ProbeRequest& request) {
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
        switch (probe::SimulateMonitor(request.MonitorPpi, request.System)) {
        case probe::Simulation::Simulated: break;
        case probe::Simulation::CannotRewire: return 4;
        case probe::Simulation::ImportsMissing: return 5;
        }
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
    case driver::ProbeQuestion::PlaceRectangle:
        placed = request.Rectangle;
        request.RectangleAddress = reinterpret_cast<std::uintptr_t>(&placed);
        break;
    case driver::ProbeQuestion::WindowIcons: {
        LRESULT small = 0, big = 0;
        if (!Ask(window, WM_GETICON, small, ICON_SMALL) || !Ask(window, WM_GETICON, big, ICON_BIG)) return 1;
        SizeOf(reinterpret_cast<HICON>(small), request.SmallIcon);
        SizeOf(reinterpret_cast<HICON>(big), request.BigIcon);
        break;
    }
    default:
        return 2;
    }
    request.Answered = 1;
    return 0;
}

// One question at a time, for as long as the program runs; the driver's waits are bounded.
DWORD WINAPI ServeQuestions(void* pipe) {
    for (;;) {
        if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) continue;
        driver::ProbeRequest request;
        DWORD read = 0, written = 0;
        if (ReadFile(pipe, &request, sizeof request, &read, nullptr) && read == sizeof request) {
            request.Outcome = Answer(request);
            WriteFile(pipe, &request, sizeof request, &written, nullptr);
            FlushFileBuffers(pipe);
        }
        DisconnectNamedPipe(pipe);
    }
}

}  // namespace

// Started once, on a thread of the driver's: makes the pipe before it returns, so that the
// driver's first question finds it, and leaves a thread of the probe's own to answer on it.
extern "C" __declspec(dllexport) DWORD WINAPI StartServing(void*) {
    wchar_t name[64];
    driver::ProbePipeName(GetCurrentProcessId(), name);
    const HANDLE pipe = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                                         sizeof(driver::ProbeRequest), sizeof(driver::ProbeRequest), 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return GetLastError();
    const HANDLE thread = CreateThread(nullptr, 0, ServeQuestions, pipe, 0, nullptr);
    if (!thread) return GetLastError();
    CloseHandle(thread);
    return 0;
}
