#pragma once
// Reading from inside the program, through the probe DLL the driver loads into it
// (tests/wine/probe): what Wine does not pass between processes, what only means something in
// the process that owns it, what the program holds, and a monitor Wine cannot show.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Process.h"
#include "Windows.h"
#include "probe/Protocol.h"

namespace driver {

using protocol::SimulatedSystem;

// Starts `exe` as Process::Launch does, with the probe loaded and serving before the program's
// entry point; `beforeItRuns` runs after that, the program still held. Every question below
// needs a program started so.
Process LaunchWithProbe(const std::wstring& exe, std::optional<WORD> showCommand = std::nullopt,
                        const std::function<void(const Process&)>& beforeItRuns = {});

// Puts `rectangle` into the program's memory, for a message that points at it (WM_DPICHANGED's
// suggestion), and returns where; the next one takes its place.
LPARAM PlaceRectangle(const Process& program, const RECT& rectangle);

// The font a window uses, if it has one other than the system's.
std::optional<LOGFONTW> FontOf(const Process& owner, HWND window);
// Whether an icon static shows the system's error icon.
bool ShowsErrorIcon(const Process& owner, HWND iconStatic);

// A second monitor, simulated inside the program: from now on its windows are on a monitor
// of `ppi` pixels per inch, while the system's density stays the prefix's, on the Windows
// `system` names (its density functions, and whether it grants a frame at that density).
// Wine draws the frame at the system's density whatever the program finds.
void SimulateMonitor(const Process& program, int ppi, SimulatedSystem system);
// The program's requests for a frame drawn at its monitor's density
// (EnableNonClientDpiScaling), answered by Wine.
struct ScaledFrameRequests {
    std::int64_t Count = 0;
    HWND LastWindow = nullptr;
    bool LastAnswer = false;
};
ScaledFrameRequests ScaledFrameRequested(const Process& program);
// The sizes of the small (caption) and big (task switcher) icons the window was given with
// WM_SETICON; empty where it was given none and shows its class's.
struct WindowIconSizes {
    Extent Small, Big;
};
WindowIconSizes WindowIconsOf(const Process& owner, HWND window);

// What the program holds, for finding leaks: its live blocks on the C runtime's heap and the
// GDI objects and device contexts it made and has not given back, counted inside it by the
// probe, and its windows, read from outside. Under Wine the process's private memory also
// holds the window system's own allocations, so it is shown for reference and never checked.
struct Holdings {
    std::int64_t HeapBlocks = 0, HeapBytes = 0;
    std::int64_t GdiObjects = 0, DeviceContexts = 0;  // counted from StartCounting on
    std::int64_t Windows = 0;                         // its top-level windows and all their descendants
    std::size_t PrivateBytes = 0;                     // the whole process's commit charge
};
// Starts counting the GDI objects and device contexts the program makes; fails naming a
// function the program imports to make them that the probe cannot count.
void StartCounting(const Process& program);
Holdings HoldingsOf(const Process& program);
// What grew from `before` to `after`, one line each; empty when nothing did. Bytes on the
// heap may move by up to `heapSlack` with the same blocks (a buffer reallocated in place).
std::vector<std::string> Grown(const Holdings& before, const Holdings& after, std::int64_t heapSlack = 16 * 1024);
std::ostream& operator<<(std::ostream& out, const Holdings& h);

}  // namespace driver
