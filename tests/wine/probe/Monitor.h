#pragma once
// A monitor of another density than the system's, as the program sees it from inside: Wine
// gives every monitor the system's density, so the probe answers the program's questions
// about its window's density itself, as the simulated Windows would, and records its requests
// for a frame drawn at that density.

#include <windows.h>

#include <cstdint>

#include "ProbeRequest.h"

namespace probe {

// From now on every window of the program is on a monitor of `ppi` pixels per inch, whether
// the program imports the density functions or looks them up by name, in a DLL loaded with it
// or in one it loads itself; `system` is the Windows it finds (driver::SimulatedSystem).
enum class Simulation {
    Simulated,
    CannotRewire,    // the import table cannot be written
    ImportsMissing,  // the program imports a function `system` lacks: it would not start there
};
Simulation SimulateMonitor(int ppi, driver::SimulatedSystem system);

struct ScaledFrameRequests {
    std::int64_t Count = 0;      // calls of EnableNonClientDpiScaling
    HWND LastWindow = nullptr;   // the window of the latest
    BOOL LastAnswer = FALSE;     // what the system answered it
};
ScaledFrameRequests ScaledFrameRequested();

}  // namespace probe
