// Starting a program and waiting for the X server to map its first top-level window.
#include "Launch.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace qtbench {

namespace {

// Gives -1 when the window has no such property, which matches no started process. Xlib hands over
// format 32 items as longs, even where a long has 64 bits, hence the cast.
long PidOf(Display* x, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(x, w, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success && data && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

}  // namespace

Started StartAndAwaitMap(Display* x, const std::vector<std::string>& argv, std::chrono::seconds patience) {
    using Clock = std::chrono::steady_clock;
    Started s;
    // This has to come before the fork: discarding later could throw away the new program's own
    // MapNotify.
    XSync(x, True);  // nothing old in the queue
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    s.Start = Clock::now();
    const pid_t parent = getpid();
    s.Pid = fork();
    if (s.Pid == 0) {
        // The driver stopped by a signal takes the program with it (every program alike).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the driver died before prctl took effect, no signal would ever come; a changed parent
        // reveals that.
        if (getppid() != parent) _exit(127);
        execv(args[0], args.data());
        _exit(127);
    }
    const auto deadline = s.Start + patience;
    while (!s.Shown && Clock::now() < deadline) {
        // Events are drained before the poll because Xlib may already have read them into its
        // queue, where the socket no longer shows them.
        while (XPending(x)) {
            XEvent e;
            XNextEvent(x, &e);
            if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(x) && PidOf(x, e.xmap.window) == s.Pid) {
                s.Mapped = Clock::now();
                s.Shown = e.xmap.window;
            }
        }
        pollfd fd{ConnectionNumber(x), POLLIN, 0};
        // Waking at least every 100 ms lets the loop check the deadline even when the server sends
        // nothing.
        if (!s.Shown) poll(&fd, 1, 100);
    }
    // On a timeout the process is still running, and in either case the caller has to reap it.
    return s;
}

void AskToClose(Display* x, Window w) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = w;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, w, False, NoEventMask, &close);
    // The request may otherwise stay in Xlib's output buffer while the caller waits for the
    // process to end.
    XFlush(x);
}

}  // namespace qtbench
