#pragma once
// The client size and state of a form's window as its window system has them at the moment
// they are asked for, and which of the window system's events change them.

#include "ui/core/Platform.h"

class QWidget;

namespace ui::qt {

// On X11 both are read from the X server there and then: Qt folds _NET_WM_STATE into fewer
// states (maximised on one axis is normal to Qt), learns state and size from events a turn of
// the event loop apart, and its own size runs ahead of the server's while a resize it asked for
// is on its way. Elsewhere they are Qt's (on Wayland, from one configure of the compositor's).
struct WindowNow {
    Size Client;
    WindowState State;
};
WindowNow ReadWindow(const QWidget& window);

// Asks for a client size: on X11 of the X server itself, as Qt skips a resize to the size it
// believes the window has, which its own earlier request may be about to change.
void RequestClientSize(QWidget& window, Size client);

// Whether the size and state of `window` are read from the X server, and so reported on
// every X event that changes them (ChangesWindow) rather than on Qt's events.
bool ReadFromX11(const QWidget& window);
// Whether a native event (Qt's "xcb_generic_event_t") changes a window's size or state: its
// ConfigureNotify, or the window manager setting _NET_WM_STATE, WM_STATE or (mutter) the
// edges it has tiled.
bool ChangesWindow(const void* xcbEvent);

}  // namespace ui::qt
