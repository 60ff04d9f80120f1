#pragma once
// The state of a form's window as its window system has it at the moment it is asked.

#include "ui/core/Platform.h"

class QWidget;

namespace ui::qt {

// On X11 read from the window's _NET_WM_STATE there and then, since Qt folds it into fewer
// states (a window maximised on one axis is normal to Qt) and learns it only as its events
// arrive; elsewhere Qt's window state, which on Wayland is the compositor's last configure.
WindowState ReadWindowState(const QWidget& window);

// Whether a native event (Qt's "xcb_generic_event_t") is the window manager changing a
// window's _NET_WM_STATE: Qt tells a widget of a change only where its folded state changes.
bool ChangesWindowState(const void* xcbEvent);

}  // namespace ui::qt
