#pragma once
// X windows read and changed from outside, as a window manager, a pager or a user reaches
// them, and real input through the XTEST extension.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "Base.h"

namespace xdriver {

::Atom Intern(::Display* x, const char* name);
std::optional<std::string> Utf8Property(::Display* x, ::Window w, const char* name);
std::vector<long> CardinalProperty(::Display* x, ::Window w, const char* name, ::Atom type);
std::vector<::Atom> AtomProperty(::Display* x, ::Window w, const char* name);
bool HasState(::Display* x, ::Window w, const char* stateAtom);
// ICCCM WM_STATE: 1 normal, 3 iconic, 0 withdrawn or none.
long WmState(::Display* x, ::Window w);

// Top-level client windows of a process (by _NET_WM_PID), as the window manager manages them.
std::vector<::Window> ClientWindowsOf(::Display* x, pid_t pid);
// Every dialog window of a process (_NET_WM_WINDOW_TYPE_DIALOG), shown yet or not: a box the
// program has made and not yet closed, whether or not the window manager has mapped it.
std::vector<::Window> DialogsOf(::Display* x, pid_t pid);

struct Geometry {
    Box Bounds;        // relative to the parent window
    bool Viewable = false;
};
Geometry GeometryOf(::Display* x, ::Window w);
ClientSize ClientSizeOf(::Display* x, ::Window w);
std::vector<::Window> Children(::Display* x, ::Window w);  // bottom to top
// The window the window manager says is active (_NET_ACTIVE_WINDOW on the root), or 0.
::Window ActiveWindow(::Display* x);
// Whether the X server has the keyboard focus on `w` or on one of its descendants: where
// input from XTEST goes next.
bool HasInputFocus(::Display* x, ::Window w);

// Asks the window manager, as a pager or a user would.
void RequestClientSize(::Display* x, ::Window w, ClientSize size);  // XResizeWindow
void RequestMove(::Display* x, ::Window w, int left, int top);       // XMoveWindow, as a drag ends
// Where the window's client area is on the screen.
Box RootBounds(::Display* x, ::Window w);
void RequestMaximised(::Display* x, ::Window w, bool maximised);     // _NET_WM_STATE, both axes
// _NET_WM_STATE as a pager sends it: `state` (and `other`, when given) added or removed, by
// the names after _NET_WM_STATE_ ("FULLSCREEN", "MAXIMIZED_VERT").
void RequestState(::Display* x, ::Window w, bool add, const char* state, const char* other = nullptr);
void RequestIconic(::Display* x, ::Window w);                         // WM_CHANGE_STATE
void RequestActive(::Display* x, ::Window w);                         // _NET_ACTIVE_WINDOW
void RequestClose(::Display* x, ::Window w);                          // _NET_CLOSE_WINDOW
// Real input through the XTEST extension, to whatever window has the keyboard focus.
void PressKey(::Display* x, unsigned long keysym, bool shift = false);
// The keys held down in turn and let go the other way round, as a shortcut is pressed (Super+Left).
void PressChord(::Display* x, std::initializer_list<unsigned long> keysyms);
// A click of mouse button `button` (1 left, 2 middle, 3 right) at a point of a window.
void Click(::Display* x, ::Window w, int localX, int localY, unsigned button = 1);
// Openbox's maximise button on the client window's frame, on the screen, with the title bar's
// buttons as its default layout places them (iconify, maximise, close at the right: "NLIMC").
std::optional<Box> OpenboxMaximiseButton(::Display* x, ::Window client);
// Pixels of a window, as packed 0xRRGGBB, row by row.
std::vector<std::uint32_t> Pixels(::Display* x, ::Window w, int& width, int& height);

// An X error handler for a driver: a window that went away while being read is no error, it
// just has nothing.
int IgnoreErrors(::Display*, XErrorEvent*);

}  // namespace xdriver
