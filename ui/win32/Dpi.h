#pragma once
// Per-window density, with fallbacks for systems older than per-monitor awareness.

#include <windows.h>

namespace ui::win32 {

// Pixels per inch of the monitor the window is on: the window's own where the system keeps
// one (Windows 10 1607 on), else its monitor's (Windows 8.1 on), else the system's.
int WindowDpi(HWND window);
int SystemDpi();
// Asks the system to draw the window's frame, caption and caption buttons at the density of
// its monitor (per-monitor awareness of the first kind leaves them at the system's). Only
// from WM_NCCREATE; false where the system cannot (before Windows 10 1607, or it refused).
bool AskForScaledFrame(HWND window);
// Outer rectangle for a client rectangle, with the frame metrics of the given density where
// the system measures them for one (Windows 10 1607 on); before, with the system's own,
// whatever the density.
void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);
// A system metric (a size) at the given density.
int MetricForDpi(int index, int dpi);
// An icon resource at a size, drawn down from a larger image rather than up from a smaller
// one where the system can (common controls 6); nullptr if there is none.
HICON LoadIconAtSize(HINSTANCE instance, const wchar_t* name, int width, int height);

}  // namespace ui::win32
