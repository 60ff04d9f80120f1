#pragma once
// A monitor of another density than the system's, as the program sees it from inside: Wine
// gives every monitor the system's density, so the probe answers the program's questions
// about its window's density itself, as the simulated Windows would, and records its requests
// for a frame drawn at that density.

#include <windows.h>

#include <cstdint>

#include "Protocol.h"

namespace probe {

// From now on every window of the program is on a monitor of `ppi` pixels per inch, whether
// the program imports the density functions or looks them up by name, in a DLL loaded with it
// or in one it loads itself; `system` is the Windows it finds. Fails when the import table
// cannot be written (CannotRewire), or when the program imports a function `system` lacks
// (ImportsMissing: it would not start there).
protocol::Outcome SimulateMonitor(int ppi, protocol::SimulatedSystem system);

struct ScaledFrameRequests {
    std::int64_t Count = 0;      // calls of EnableNonClientDpiScaling
    HWND LastWindow = nullptr;   // the window of the latest
    BOOL LastAnswer = FALSE;     // what the system answered it
};
ScaledFrameRequests ScaledFrameRequested();

}  // namespace probe
