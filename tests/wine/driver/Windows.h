#pragma once
// The windows of another process, read and changed through the window manager, as a user or
// an automation tool reaches them. Every wait is bounded.

#include <windows.h>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Base.h"

namespace driver {

// ---- reading ----

std::wstring ClassName(HWND window);
// The text as the window's own procedure reports it (WM_GETTEXT), which is what an edit
// control holds, unlike the caption kept by the window manager.
std::wstring Text(HWND window);
LONG_PTR Style(HWND window);
LONG_PTR ExStyle(HWND window);
// Child windows in z-order (GW_CHILD, then GW_HWNDNEXT).
std::vector<HWND> Children(HWND parent);

// A rectangle as left, top, width, height: the way the program states its layout.
struct Bounds {
    LONG Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};
std::ostream& operator<<(std::ostream& out, const Bounds& b);
struct Extent {
    LONG Width = 0, Height = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};
std::ostream& operator<<(std::ostream& out, const Extent& e);

// A child's window rectangle in its parent's client coordinates.
Bounds BoundsInParent(HWND child);
Extent ClientSize(HWND window);
Bounds WindowBounds(HWND window);
// What the window rectangle adds to the client area: the frame the window has now.
Extent FrameSize(HWND window);
// The client area the system gives a sizeable window with `frame` that asks for `client`: its
// window rectangle within the system's tracking limits (WM_GETMINMAXINFO's defaults), which
// Windows holds a window to as it is made, sized or restored.
Extent AllowedClientSize(Extent client, Extent frame);

// The thread's focus and active window, as the window manager sees them.
GUITHREADINFO GuiThreadInfo(HWND windowOfThread);
HWND Focus(HWND windowOfThread);

// Whether the window's thread handles a message within `limit`; also a barrier: every
// message the thread took before this one is done when it answers.
bool Answers(HWND window, Duration limit = kPatience);
// Sends with a bound; nothing if the window did not answer in time.
std::optional<LRESULT> SendBounded(HWND window, UINT message, WPARAM w, LPARAM l, Duration limit = kPatience);

// ---- changing ----

// Sizes the window so that its client area is `client`, by the frame it has now; waits
// until the window has taken it (or the size the system allows instead) and the program
// has handled it.
void SetClientSize(HWND window, Extent client);
// Moves and sizes the window's outer rectangle, and waits as SetClientSize does.
void SetWindowBounds(HWND window, const RECT& outer);
// Maximise, minimise or restore through the system menu command, as a user would.
void SystemCommand(HWND window, WPARAM command);
// Presses and releases keys as real input to the foreground window; `shift` holds Shift.
void PressKey(WORD virtualKey, bool shift = false);
// Brings the window to the foreground, so that real input goes to it.
void Activate(HWND window);
// Asks the window to close (WM_CLOSE), without waiting.
void RequestClose(HWND window);

}  // namespace driver
