#pragma once
// Per-window density, with fallbacks for systems older than per-monitor awareness.

#include <windows.h>

namespace ui::win32 {

// Pixels per inch of the monitor the window is on (the system density where the system
// cannot say per window).
int WindowDpi(HWND window);
int SystemDpi();
// Outer rectangle for a client rectangle, with the frame metrics of the given density.
void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);

}  // namespace ui::win32
