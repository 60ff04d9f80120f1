#pragma once
// What the driver asks of its probe, a DLL it loads into the program under test, and what
// the probe answers. The block lives in the program's memory; the driver writes the
// question, starts the probe on a thread of the program and reads the answer back.

#include <windows.h>

#include <cstdint>

namespace driver {

enum class ProbeQuestion : std::uint32_t {
    Font = 1,       // the font a window uses (WM_GETFONT, then its LOGFONT)
    ErrorIcon = 2,  // whether an icon static shows the system's error icon
    StartCounting = 3,  // count the GDI objects and device contexts the program makes from now on
    Holdings = 4,       // what the program holds: heap blocks, and what was counted
};

struct ProbeRequest {
    ProbeQuestion Question{};
    std::uint64_t Window = 0;  // HWND
    // Answers
    std::int32_t Answered = 0;
    std::int32_t HasFont = 0;
    LOGFONTW Font{};
    std::int32_t IsErrorIcon = 0;
    char Uncounted[64] = {};  // a maker of GDI objects the program imports and the probe cannot count
    std::int64_t HeapBlocks = 0, HeapBytes = 0, GdiObjects = 0, DeviceContexts = 0;
};

}  // namespace driver
