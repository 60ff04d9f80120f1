// The state of a form's window, read from X11's _NET_WM_STATE or from Qt.
#include "WindowStates.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

namespace ui::qt {

namespace {

// xcb's replies come from malloc, so they are released with free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// A failed request yields XCB_ATOM_NONE instead of an error. The name's length is passed
// separately because the protocol sends it without a terminating zero.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The atoms of the window manager's states that the layer tells apart; interned once.
struct StateAtoms {
    // Six names, each waiting for its own reply, hence worth doing once only.
    explicit StateAtoms(xcb_connection_t* c)
        : State(Atom(c, "_NET_WM_STATE")), Hidden(Atom(c, "_NET_WM_STATE_HIDDEN")),
          FullScreen(Atom(c, "_NET_WM_STATE_FULLSCREEN")), Horizontal(Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ")),
          Vertical(Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT")), Shaded(Atom(c, "_NET_WM_STATE_SHADED")) {}
    xcb_atom_t State, Hidden, FullScreen, Horizontal, Vertical, Shaded;
};

// Built on the first call, from that call's connection; the argument is ignored afterwards.
const StateAtoms& AtomsOf(xcb_connection_t* connection) {
    static const StateAtoms atoms(connection);
    return atoms;
}

// Both asked at once: one round trip.
WindowNow FromX11(xcb_connection_t* connection, xcb_window_t window, WindowNow now) {
    const StateAtoms& atoms = AtomsOf(connection);
    const auto geometryCookie = xcb_get_geometry(connection, window);
    const auto stateCookie = xcb_get_property(connection, 0, window, atoms.State, XCB_ATOM_ATOM, 0, 64);
    const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(connection, stateCookie, nullptr));
    // `now` arrives filled with the caller's fallback, so a missing geometry reply leaves Qt's
    // size in place.
    if (geometry) now.Client = {geometry->width, geometry->height};
    // An unset property has format 0: the window then has none of these states, and only the
    // caller's Minimized remains.
    if (!reply || reply->format != 32) return now;
    WindowState& state = now.State;
    // A view into the reply's memory, which `reply` must outlive. The length is in bytes, so 8
    // bytes are 2 atoms.
    const std::span<const xcb_atom_t> set(static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get())),
                                          static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t));
    // Each atom can only add a state; one that matches none of these is passed over.
    for (const xcb_atom_t atom : set) {
        if (atom == atoms.Hidden) state.Minimized = true;
        else if (atom == atoms.FullScreen) state.FullScreen = true;
        else if (atom == atoms.Horizontal) state.MaximizedHorizontally = true;
        else if (atom == atoms.Vertical) state.MaximizedVertically = true;
        else if (atom == atoms.Shaded) state.Other = true;
    }
    return now;
}

// Qt cannot say which axis is maximised, so its one flag sets both.
WindowState FromQt(Qt::WindowStates qt) {
    WindowState state;
    state.Minimized = qt.testFlag(Qt::WindowMinimized);
    state.FullScreen = qt.testFlag(Qt::WindowFullScreen);
    state.MaximizedHorizontally = state.MaximizedVertically = qt.testFlag(Qt::WindowMaximized);
    return state;
}

}  // namespace

// A minimised window is Qt's as well as X11's: Qt reads WM_STATE too, which not every window
// manager mirrors in _NET_WM_STATE_HIDDEN.
WindowNow ReadWindow(const QWidget& window) {
    const Qt::WindowStates qt = window.windowState();
    const WindowNow byQt{{window.width(), window.height()}, FromQt(qt)};
    // Only Qt's size and Minimized are handed on. FromX11 never clears a flag, so a maximised or
    // full-screen state that Qt still believes in would otherwise outlast the server's having
    // dropped it. Before the native window exists, internalWinId is 0 and Qt's reading stands.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && window.internalWinId())
        return FromX11(x11->connection(), static_cast<xcb_window_t>(window.internalWinId()),
                       {byQt.Client, {.Minimized = byQt.State.Minimized}});
    return byQt;
}

// Costs the same as ReadWindow, size included; where both are needed, one ReadWindow call gives a
// matching pair.
WindowState ReadWindowState(const QWidget& window) { return ReadWindow(window).State; }

bool ChangesWindowState(const void* xcbEvent) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    // The mask removes the bit that marks events sent by other clients. Size changes come as
    // ConfigureNotify and so give false here.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Other properties, such as the title, give false, and so does WM_STATE changing alone. Off
    // X11 there is no connection to get atoms from, and the answer is false.
    return x11 && static_cast<const xcb_property_notify_event_t*>(xcbEvent)->atom == AtomsOf(x11->connection()).State;
}

}  // namespace ui::qt
