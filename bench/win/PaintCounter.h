#pragma once
// Counts the painting messages a window and its children receive, from inside the process
// that owns them: the driver hooks that process's user-interface thread with this library,
// and reads the counts through a named shared memory block.

#include <windows.h>

namespace paint_counter {

inline constexpr wchar_t kSharedName[] = L"Local\\AnchorFormBenchPaintCounts";

struct Counts {
    volatile LONG Paint;            // WM_PAINT, dispatched from the queue or sent by UpdateWindow
    volatile LONG EraseBackground;  // WM_ERASEBKGND
    volatile LONG NonClientPaint;   // WM_NCPAINT
    volatile LONG64 Window;         // the top-level window whose family is counted
};

}  // namespace paint_counter

// Exported by name (PaintCounter.def), so the driver finds them with GetProcAddress.
extern "C" {
LRESULT CALLBACK PaintCounterCallWndProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PaintCounterGetMessage(int code, WPARAM wParam, LPARAM lParam);
}
