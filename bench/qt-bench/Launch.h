#pragma once
// Starting a program on the X display the driver watches, and waiting for the X server to
// map its first top-level window (the window is shown): what both benchmark drivers share.
// The display must be a bare server (no window manager), its root selected for
// SubstructureNotify.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace qtbench {

struct Started {
    pid_t Pid = -1;
    Window Shown = 0;  // 0: no window of the program was mapped in time
    std::chrono::steady_clock::time_point Start, Mapped;
};

// Starts `argv` (argv[0] the program's path) and waits up to `patience` for the MapNotify of
// a top-level window whose _NET_WM_PID is the process's. The process ends with the driver.
Started StartAndAwaitMap(Display* x, const std::vector<std::string>& argv, std::chrono::seconds patience);

// Asks the window to close, as a window manager does (WM_DELETE_WINDOW).
void AskToClose(Display* x, Window w);

}  // namespace qtbench
