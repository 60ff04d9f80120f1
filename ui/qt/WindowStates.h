#pragma once
// The client size and state of a form's window as its window system has them at the moment
// they are asked for.

#include "ui/core/Platform.h"

class QWidget;

namespace ui::qt {

// On X11 read from the X server there and then: Qt folds _NET_WM_STATE into fewer states (a
// window maximised on one axis is normal to Qt), and learns the state and the size from
// separate events, between which a window manager's change can leave it for a whole turn of
// the event loop (the state cleared while the size is still the maximised one). Elsewhere
// Qt's, which on Wayland come together in the compositor's last configure.
struct WindowNow {
    Size Client;
    WindowState State;
};
WindowNow ReadWindow(const QWidget& window);
WindowState ReadWindowState(const QWidget& window);

// Whether a native event (Qt's "xcb_generic_event_t") is the window manager changing a
// window's _NET_WM_STATE: Qt tells a widget of a change only where its folded state changes.
bool ChangesWindowState(const void* xcbEvent);

}  // namespace ui::qt
