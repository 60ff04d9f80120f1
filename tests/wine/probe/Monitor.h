#pragma once
// A monitor of another density than the system's, as the program sees it from inside: Wine
// gives every monitor the system's density, so the probe answers the program's questions
// about its window's density itself, and records its requests for a frame drawn at that
// density, which it passes on to Wine for Wine's own answer.

#include <windows.h>

#include <cstdint>

namespace probe {

// From now on every window of the program is on a monitor of `ppi` pixels per inch
// (GetDpiForWindow), whether the program imports that function or looks it up. With
// `frameScales`, a request for a frame at that density is granted, as Windows 10 1607 and
// later grant it (Wine, which refuses it, still draws the frame at the system's density);
// without, it goes to Wine. False if the import table cannot be rewired.
bool SimulateMonitor(int ppi, bool frameScales);

struct ScaledFrameRequests {
    std::int64_t Count = 0;      // calls of EnableNonClientDpiScaling
    HWND LastWindow = nullptr;   // the window of the latest
    BOOL LastAnswer = FALSE;     // what the system answered it
};
ScaledFrameRequests ScaledFrameRequested();

}  // namespace probe
