#pragma once
// The client size and state of a form's window as its window system has them at the moment
// they are asked for, and which of the window system's events change them.

#include "ui/core/Platform.h"

class QWidget;

namespace ui::qt {

// On X11 both are read from the X server there and then. Qt folds _NET_WM_STATE into fewer
// states (a window maximised on one axis is normal to Qt), and learns the state and the size
// from separate events, between which a window manager's change can leave it for a whole turn
// of the event loop (the state cleared while the size is still the maximised one); its own
// size runs ahead of the server's while a resize it asked for is on its way. Elsewhere they
// are Qt's, which on Wayland come together in the compositor's configure.
struct WindowNow {
    Size Client;
    WindowState State;
};
WindowNow ReadWindow(const QWidget& window);

// Whether the size and state of `window` are read from the X server, and so reported on
// every X event that changes them (ChangesWindow) rather than on Qt's events.
bool ReadFromX11(const QWidget& window);
// Whether a native event (Qt's "xcb_generic_event_t") changes a window's size or state: its
// ConfigureNotify, or the window manager setting _NET_WM_STATE, WM_STATE or (mutter) the
// edges it has tiled.
bool ChangesWindow(const void* xcbEvent);

}  // namespace ui::qt
