// The client size and state of a form's window, read from the X server or from Qt.
#include "WindowNow.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

namespace ui::qt {

namespace {

// The xcb_..._reply functions hand over memory from malloc, so unique_ptr has to release it with
// free rather than delete. Free takes null, so a failed request needs no special case.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// Waits for the server's answer, one round trip per name. The 0 asks the server to create an atom
// nobody has named yet, so the value stays right even if a window manager that uses it starts
// later.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The atoms of the window manager's states that the layer tells apart; interned once.
struct StateAtoms {
    explicit StateAtoms(xcb_connection_t* c)
        : WmState(Atom(c, "WM_STATE")), EdgeConstraints(Atom(c, "_GTK_EDGE_CONSTRAINTS")), State(Atom(c, "_NET_WM_STATE")), Hidden(Atom(c, "_NET_WM_STATE_HIDDEN")),
          FullScreen(Atom(c, "_NET_WM_STATE_FULLSCREEN")), Horizontal(Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ")),
          Vertical(Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT")), Shaded(Atom(c, "_NET_WM_STATE_SHADED")) {}
    xcb_atom_t WmState, EdgeConstraints, State, Hidden, FullScreen, Horizontal, Vertical, Shaded;
};

// Null when Qt runs on another platform than xcb, which is how the functions below tell X11 from
// the rest.
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Only the first call's connection is used to intern; later calls get the same atoms back without
// asking the server.
const StateAtoms& Atoms(xcb_connection_t* connection) {
    static const StateAtoms atoms(connection);
    return atoms;
}

template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// The values lie inside the reply, so the span is good only while the reply lives. A failed
// request, an unset property (format 0) or another width gives an empty span. The length is in
// bytes: 12 bytes of 32-bit values make 3 entries.
template <class T>
std::span<const T> ValuesOf(const Reply<xcb_get_property_reply_t>& reply) {
    if (!reply || reply->format != 8 * sizeof(T)) return {};
    return {static_cast<const T*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(T)};
}

// Mutter's edges of a tiled window (GTK's edge constraints): per edge a bit for "tiled", held
// to the monitor's edge or another window's, beside one for "resizable".
constexpr std::uint32_t TopTiled = 1u << 0, RightTiled = 1u << 2, BottomTiled = 1u << 4, LeftTiled = 1u << 6;

// The four asked at once: one round trip.
WindowNow FromX11(xcb_connection_t* connection, xcb_window_t window) {
    const StateAtoms& atoms = Atoms(connection);
    // All requests go out before the first reply is waited for; reading each reply straight after
    // its request would cost four round trips.
    const auto geometryCookie = xcb_get_geometry(connection, window);
    // The 64 counts 32-bit units, so up to 64 states are read.
    const auto stateCookie = xcb_get_property(connection, 0, window, atoms.State, XCB_ATOM_ATOM, 0, 64);
    const auto wmStateCookie = xcb_get_property(connection, 0, window, atoms.WmState, atoms.WmState, 0, 2);
    const auto edgesCookie = xcb_get_property(connection, 0, window, atoms.EdgeConstraints, XCB_ATOM_CARDINAL, 0, 1);
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    const Reply<xcb_get_property_reply_t> states(xcb_get_property_reply(connection, stateCookie, nullptr));
    const Reply<xcb_get_property_reply_t> wmState(xcb_get_property_reply(connection, wmStateCookie, nullptr));
    const Reply<xcb_get_property_reply_t> edges(xcb_get_property_reply(connection, edgesCookie, nullptr));
    WindowNow now;
    // Without a reply, as when the window is already gone, Client keeps its default.
    if (geometry) now.Client = {geometry->width, geometry->height};
    // ICCCM's IconicState; not every window manager mirrors it in _NET_WM_STATE_HIDDEN.
    constexpr std::uint32_t Iconic = 3;
    const auto wm = ValuesOf<std::uint32_t>(wmState);
    now.State.Minimized = !wm.empty() && wm.front() == Iconic;
    // A window tiled to the left half may carry 1 + 16 + 64 = 81: the left bit sets the horizontal
    // flag, top and bottom the vertical one. One tiled edge is enough for its axis.
    if (const auto tiled = ValuesOf<std::uint32_t>(edges); !tiled.empty()) {
        now.State.TiledHorizontally = (tiled.front() & (LeftTiled | RightTiled)) != 0;
        now.State.TiledVertically = (tiled.front() & (TopTiled | BottomTiled)) != 0;
    }
    // Flags are only ever set here, never cleared, so Minimized from WM_STATE survives a list
    // without the hidden atom. Full maximising arrives as two atoms, one per axis.
    for (const xcb_atom_t atom : ValuesOf<xcb_atom_t>(states)) {
        if (atom == atoms.Hidden) now.State.Minimized = true;
        else if (atom == atoms.FullScreen) now.State.FullScreen = true;
        else if (atom == atoms.Horizontal) now.State.MaximizedHorizontally = true;
        else if (atom == atoms.Vertical) now.State.MaximizedVertically = true;
        else if (atom == atoms.Shaded) now.State.Other = true;
    }
    return now;
}

// Qt has a single maximised flag, so both axes get the same value.
WindowState FromQt(Qt::WindowStates qt) {
    WindowState state;
    state.Minimized = qt.testFlag(Qt::WindowMinimized);
    state.FullScreen = qt.testFlag(Qt::WindowFullScreen);
    state.MaximizedHorizontally = state.MaximizedVertically = qt.testFlag(Qt::WindowMaximized);
    return state;
}

}  // namespace

// internalWinId is 0 until the widget has a native window and, unlike winId, does not create one;
// until then Qt's own values are used.
bool ReadFromX11(const QWidget& window) { return X11Connection() && window.internalWinId(); }

WindowNow ReadWindow(const QWidget& window) {
    if (ReadFromX11(window)) return FromX11(X11Connection(), static_cast<xcb_window_t>(window.internalWinId()));
    return {{window.width(), window.height()}, FromQt(window.windowState())};
}

void RequestClientSize(QWidget& window, Size client) {
    if (!ReadFromX11(window)) {
        window.resize(client.Width, client.Height);
        return;
    }
    xcb_connection_t* connection = X11Connection();
    // An X window is at least one pixel each way.
    const std::uint32_t size[] = {static_cast<std::uint32_t>(std::max(client.Width, 1)),
                                  static_cast<std::uint32_t>(std::max(client.Height, 1))};
    // The values must follow the order of the mask's bits, width before height. The position is
    // not in the mask and stays as it is.
    xcb_configure_window(connection, static_cast<xcb_window_t>(window.internalWinId()),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    // xcb only buffers the request; without the flush it could sit there until something else
    // sends the buffer.
    xcb_flush(connection);
}

bool ChangesWindow(const void* xcbEvent) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    // The top bit marks an event sent by another client, as window managers do with
    // ConfigureNotify: 0x96 & 0x7f is 0x16, the plain type.
    switch (event->response_type & 0x7f) {
    // True for a mere move as well, and for whichever window the event names.
    case XCB_CONFIGURE_NOTIFY: return true;
    case XCB_PROPERTY_NOTIFY: {
        // The cast holds only once the type is known. Deleting one of these properties counts too,
        // as the event's own state is not looked at.
        const xcb_atom_t atom = static_cast<const xcb_property_notify_event_t*>(xcbEvent)->atom;
        const StateAtoms& atoms = Atoms(X11Connection());
        return atom == atoms.State || atom == atoms.WmState || atom == atoms.EdgeConstraints;
    }
    default: return false;
    }
}

}  // namespace ui::qt
