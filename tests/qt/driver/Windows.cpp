// X windows read and changed from outside, and real input through XTEST.
#include "Windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace xdriver {


::Atom Intern(::Display* x, const char* name) { return XInternAtom(x, name, False); }

namespace {

// Lets a unique_ptr own memory that Xlib allocated, which has to go back through XFree rather than
// delete.
struct XFreeDeleter {
    void operator()(void* p) const {
        if (p) XFree(p);
    }
};

// The raw items of a property, with their format; empty if the window has none.
std::vector<unsigned char> RawProperty(::Display* x, ::Window w, ::Atom property, ::Atom type, int& format,
                                       unsigned long& count) {
    ::Atom actualType = None;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    count = 0;
    format = 0;
    // The length is counted in 32-bit units, so this asks for up to 64 MiB in one call. A failed
    // call, such as for a window already gone, leaves format and count at the zeros set above.
    if (XGetWindowProperty(x, w, property, 0, 1 << 24, False, type, &actualType, &format, &count, &after, &data) != Success)
        return {};
    std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    if (!data || actualType == None) return {};
    // Xlib hands over format 32 items as C longs, whatever their size on the wire: where a long
    // has 8 bytes, three atoms take 24 bytes here, not 12.
    const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    return std::vector<unsigned char>(data, data + count * itemSize);
}

// The message names the target window but is sent to the root, where a window manager listens for
// requests. It is only flushed, so the caller has to wait for the effect itself.
void SendToRoot(::Display* x, ::Window w, const char* type, long l0, long l1 = 0, long l2 = 0, long l3 = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = Intern(x, type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    // These two masks deliver the event to clients that selected either on the root, which
    // includes the window manager.
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(x);
}

}  // namespace

// Xlib's default handler ends the process on a protocol error. With this one installed the failing
// call returns its failure status, which the readers here turn into empty results.
int IgnoreErrors(::Display*, XErrorEvent*) { return 0; }

std::optional<std::string> Utf8Property(::Display* x, ::Window w, const char* name) {
    int format = 0;
    unsigned long count = 0;
    const auto raw = RawProperty(x, w, Intern(x, name), Intern(x, "UTF8_STRING"), format, count);
    // A missing property leaves the format at 0 and gives nullopt, while one that is present but
    // empty gives an empty string.
    if (format != 8) return std::nullopt;
    return std::string(raw.begin(), raw.end());
}

// Reads any format 32 property, not just cardinals: callers pass the atom, window or WM_STATE type
// as well. Any other format gives an empty list.
std::vector<long> CardinalProperty(::Display* x, ::Window w, const char* name, ::Atom type) {
    int format = 0;
    unsigned long count = 0;
    const auto raw = RawProperty(x, w, Intern(x, name), type, format, count);
    if (format != 32) return {};
    std::vector<long> values(count);
    std::memcpy(values.data(), raw.data(), count * sizeof(long));
    return values;
}

std::vector<::Atom> AtomProperty(::Display* x, ::Window w, const char* name) {
    std::vector<::Atom> atoms;
    for (long v : CardinalProperty(x, w, name, XA_ATOM)) atoms.push_back(static_cast<::Atom>(v));
    return atoms;
}

bool HasState(::Display* x, ::Window w, const char* stateAtom) {
    const ::Atom wanted = Intern(x, stateAtom);
    for (::Atom a : AtomProperty(x, w, "_NET_WM_STATE"))
        if (a == wanted) return true;
    return false;
}

long WmState(::Display* x, ::Window w) {
    // The property's type is an atom of the same name as the property, and its first item is the
    // state.
    const auto state = CardinalProperty(x, w, "WM_STATE", Intern(x, "WM_STATE"));
    return state.empty() ? 0 : state[0];
}

std::vector<::Window> Children(::Display* x, ::Window w) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, w, &root, &parent, &children, &count)) return {};
    std::unique_ptr<::Window, XFreeDeleter> owned(children);
    return std::vector<::Window>(children, children + count);
}

::Window ActiveWindow(::Display* x) {
    const auto active = CardinalProperty(x, DefaultRootWindow(x), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : static_cast<::Window>(active[0]);
}

// Climbs from the focused window towards the root until it meets the wanted window. A window that
// vanishes during the climb counts as no focus.
bool HasInputFocus(::Display* x, ::Window w) {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    // None and PointerRoot are no window of the program's.
    for (::Window at = focus; at != None && at != PointerRoot;) {
        if (at == w) return true;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, at, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (at == root) return false;
        at = parent;
    }
    return false;
}

// Searches the whole tree depth first, since a window manager may have put the client inside a
// frame of its own. A window of the process without a WM_STATE is not taken, but its children are
// still searched.
std::vector<::Window> ClientWindowsOf(::Display* x, pid_t pid) {
    std::vector<::Window> found;
    std::function<void(::Window)> walk = [&](::Window w) {
        const auto pids = CardinalProperty(x, w, "_NET_WM_PID", XA_CARDINAL);
        if (!pids.empty() && pids[0] == pid && WmState(x, w) != 0) {
            found.push_back(w);
            return;  // a client's own children are its widgets, not other clients
        }
        for (::Window child : Children(x, w)) walk(child);
    };
    walk(DefaultRootWindow(x));
    return found;
}

std::vector<::Window> DialogsOf(::Display* x, pid_t pid) {
    const ::Atom dialog = Intern(x, "_NET_WM_WINDOW_TYPE_DIALOG");
    std::vector<::Window> found;
    std::function<void(::Window)> walk = [&](::Window w) {
        const auto pids = CardinalProperty(x, w, "_NET_WM_PID", XA_CARDINAL);
        if (!pids.empty() && pids[0] == pid) {
            const auto types = AtomProperty(x, w, "_NET_WM_WINDOW_TYPE");
            if (std::find(types.begin(), types.end(), dialog) != types.end()) found.push_back(w);
            // The first window of the process on a branch ends the search there, dialog or not;
            // unlike ClientWindowsOf, no WM_STATE is asked for.
            return;
        }
        for (::Window child : Children(x, w)) walk(child);
    };
    walk(DefaultRootWindow(x));
    return found;
}

Geometry GeometryOf(::Display* x, ::Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x, w, &a)) return {};
    // IsViewable means that the window and all its ancestors are mapped, so a mapped client in an
    // unmapped frame is not viewable.
    return {{a.x, a.y, a.width, a.height}, a.map_state == IsViewable};
}

ClientSize ClientSizeOf(::Display* x, ::Window w) {
    const Box b = GeometryOf(x, w).Bounds;
    return {b.Width, b.Height};
}

void RequestClientSize(::Display* x, ::Window w, ClientSize size) {
    // Width and height must be at least 1, as the server rejects a zero size. A window manager may
    // intercept the request and grant another size.
    XResizeWindow(x, w, static_cast<unsigned>(size.Width), static_cast<unsigned>(size.Height));
    XFlush(x);
}

void RequestMove(::Display* x, ::Window w, int left, int top) {
    XMoveWindow(x, w, left, top);
    XFlush(x);
}

Box RootBounds(::Display* x, ::Window w) {
    const Box local = GeometryOf(x, w).Bounds;
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // The window's own position is relative to its parent, so its origin is translated instead: a
    // client at 1, 20 in a frame at 100, 50 gives 101, 70.
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
    return {rootX, rootY, local.Width, local.Height};
}


void RequestMaximised(::Display* x, ::Window w, bool maximised) {
    // Both axes travel in one message, so the window manager can change them in one step.
    RequestState(x, w, maximised, "MAXIMIZED_VERT", "MAXIMIZED_HORZ");
}

void RequestState(::Display* x, ::Window w, bool add, const char* state, const char* other) {
    const auto atom = [&](const char* name) { return static_cast<long>(Intern(x, (std::string("_NET_WM_STATE_") + name).c_str())); };
    // Source 2: a pager, acting for the user.
    SendToRoot(x, w, "_NET_WM_STATE", add ? 1 : 0, atom(state), other ? atom(other) : 0, 2);
}

void RequestIconic(::Display* x, ::Window w) { SendToRoot(x, w, "WM_CHANGE_STATE", IconicState); }

void RequestActive(::Display* x, ::Window w) { SendToRoot(x, w, "_NET_ACTIVE_WINDOW", 2, CurrentTime); }

// The time comes before the source here, the reverse of the order in _NET_ACTIVE_WINDOW.
void RequestClose(::Display* x, ::Window w) { SendToRoot(x, w, "_NET_CLOSE_WINDOW", CurrentTime, 2); }

// A keycode names a key, not a character: the keysyms for a and A give the same one, so a capital
// needs shift set.
void PressKey(::Display* x, unsigned long keysym, bool shift) {
    const unsigned shiftCode = XKeysymToKeycode(x, XK_Shift_L);
    const unsigned code = XKeysymToKeycode(x, keysym);
    if (shift) XTestFakeKeyEvent(x, shiftCode, True, 0);
    XTestFakeKeyEvent(x, code, True, 0);
    XTestFakeKeyEvent(x, code, False, 0);
    if (shift) XTestFakeKeyEvent(x, shiftCode, False, 0);
    // Waits until the server has processed the events, not until the program has handled them.
    XSync(x, False);
}

void PressChord(::Display* x, std::initializer_list<unsigned long> keysyms) {
    for (const unsigned long keysym : keysyms) XTestFakeKeyEvent(x, XKeysymToKeycode(x, keysym), True, 0);
    for (auto key = std::rbegin(keysyms); key != std::rend(keysyms); ++key) XTestFakeKeyEvent(x, XKeysymToKeycode(x, *key), False, 0);
    XSync(x, False);
}

void Click(::Display* x, ::Window w, int localX, int localY, unsigned button) {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(x, w, DefaultRootWindow(x), localX, localY, &rootX, &rootY, &child);
    // The pointer has to move first, because button events carry no position. The click reaches
    // whatever window lies on top at that point.
    XTestFakeMotionEvent(x, DefaultScreen(x), rootX, rootY, 0);
    XTestFakeButtonEvent(x, button, True, 0);
    XTestFakeButtonEvent(x, button, False, 0);
    XSync(x, False);
}

std::optional<Box> OpenboxMaximiseButton(::Display* x, ::Window client) {
    // The frame: the client's ancestor just below the root.
    ::Window frame = client;
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, frame, &root, &parent, &children, &count)) return std::nullopt;
        if (children) XFree(children);
        // A client without a frame sits directly below the root and is then taken as the frame
        // itself.
        if (parent == root) break;
        frame = parent;
    }
    // The title bar is the frame's part whose shown parts include square buttons; the label
    // between them is wide.
    for (::Window part : Children(x, frame)) {
        if (!GeometryOf(x, part).Viewable) continue;
        std::vector<::Window> buttons;
        for (::Window b : Children(x, part)) {
            const Geometry g = GeometryOf(x, b);
            // The size limit keeps out tiny square parts that are no buttons.
            if (g.Viewable && g.Bounds.Width == g.Bounds.Height && g.Bounds.Width > 4) buttons.push_back(b);
        }
        if (buttons.size() < 3) continue;
        // The server lists children in stacking order, which says nothing about their place, so
        // they are sorted from left to right.
        std::sort(buttons.begin(), buttons.end(),
                  [&](::Window a, ::Window b) { return GeometryOf(x, a).Bounds.Left < GeometryOf(x, b).Bounds.Left; });
        // Counting from the right makes a window icon at the left harmless: of icon, iconify,
        // maximise and close, index 2 is maximise; without the icon it is index 1 of three.
        return RootBounds(x, buttons[buttons.size() - 2]);
    }
    return std::nullopt;
}

std::vector<std::uint32_t> Pixels(::Display* x, ::Window w, int& width, int& height) {
    const Box b = GeometryOf(x, w).Bounds;
    width = b.Width;
    height = b.Height;
    std::vector<std::uint32_t> pixels;
    // This fails for a window that is not viewable or lies partly off the screen. The result is
    // then empty, though width and height are already set.
    XImage* image = XGetImage(x, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    // The pixel at col, row ends up at index row * width + col; the mask drops everything above
    // the 24 colour bits.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

}  // namespace xdriver
