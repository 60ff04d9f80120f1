#pragma once
// What the driver asks of its probe, a DLL it loads into the program under test, and what
// the probe answers. The driver loads the probe and asks it to serve while the program is
// held before its first instruction; from then on each question and its answer are one
// message each way on the probe's pipe (ProbePipeName).

#include <windows.h>

#include <cstdint>

namespace driver {

enum class ProbeQuestion : std::uint32_t {
    Font = 1,       // the font a window uses (WM_GETFONT, then its LOGFONT)
    ErrorIcon = 2,  // whether an icon static shows the system's error icon
    StartCounting = 3,  // count the GDI objects and device contexts the program makes from now on
    Holdings = 4,       // what the program holds: heap blocks, and what was counted
    SimulateMonitor = 5,      // the program's windows are on a monitor of MonitorPpi from now on
    ScaledFrameRequests = 6,  // the program's requests for a frame at its monitor's density
    WindowIcons = 7,          // the sizes of the icons a window was given (WM_GETICON)
    PlaceRectangle = 8,       // keep Rectangle in the program's memory, at RectangleAddress
};

// The pipe a probe serves on, by the program's process id.
inline void ProbePipeName(DWORD processId, wchar_t (&name)[64]) {
    wsprintfW(name, L"\\\\.\\pipe\\anchorform-probe-%lu", static_cast<unsigned long>(processId));
}

// The Windows a simulated monitor is on, as the program finds it.
enum class SimulatedSystem : std::int32_t {
    // Windows 10 1607 and later (GetDpiForWindow); a request for a frame at the window's
    // density goes to Wine, which refuses it, as Windows does where it does not scale a frame.
    FrameRefused = 0,
    // The same, the frame granted, as Windows 10 and 11 grant it.
    FrameScaled = 1,
    // Windows 8.1 and Windows 10 before 1607: a monitor's density (GetDpiForMonitor), none of
    // the density functions that came with 1607 and later.
    MonitorDensityOnly = 2,
};

struct ProbeRequest {
    ProbeQuestion Question{};
    std::uint64_t Window = 0;  // HWND
    std::int32_t MonitorPpi = 0;
    SimulatedSystem System = SimulatedSystem::FrameRefused;
    RECT Rectangle{};
    // Answers
    std::uint32_t Outcome = 0;  // 0 when answered; otherwise what kept the probe from answering
    std::int32_t Answered = 0;
    std::int32_t HasFont = 0;
    LOGFONTW Font{};
    std::int32_t IsErrorIcon = 0;
    char Named[64] = {};  // what kept the probe from counting: a maker it cannot count, or VirtualProtect
    std::int64_t HeapBlocks = 0, HeapBytes = 0, GdiObjects = 0, DeviceContexts = 0;
    std::int64_t ScaledFrameRequests = 0;
    std::uint64_t ScaledFrameWindow = 0;  // HWND of the latest request
    std::int32_t ScaledFrameAnswer = 0;
    std::int32_t SmallIcon[2] = {}, BigIcon[2] = {};  // width and height; 0 where none was given
    std::uint64_t RectangleAddress = 0;
};

}  // namespace driver
