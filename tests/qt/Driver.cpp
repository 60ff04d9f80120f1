/*
 * Starts and stops the tests' child processes and drives X programs from outside, as a user and a
 * window manager's client would. A Session brings up Xvfb, then the optional settings daemon, then
 * openbox, and waits for the readiness of one before going on; a RunningForm then starts the
 * program on that display and finds its window by pid and caption. Requests to windows take effect
 * later, so results are polled with WaitUntil instead of being read once. A Process owns its
 * child: once status_ is set the pid has been reaped and must not be used again. X errors are
 * ignored in the whole process, so the helpers report a vanished window as empty values.
 */
#include "Driver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace xdriver {

// ---- Process ----

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                 const std::filesystem::path& log, int inheritFd) {
    // The pointers refer to argv's strings, which outlive the fork and exec; execvp wants them
    // non-const and the list ended by a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Runs in the child, so the test's own environment stays as it is. The entries are added
        // to the inherited environment and replace variables of the same name.
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        if (!log.empty()) {
            // Appending lets several processes share one log, as the tools of a Session do, but
            // also means a reused file still holds earlier output.
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
        }
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) dup2(devNull, 0);
        // Keeps the test's pipes, sockets and X connection out of the child. inheritFd is the one
        // exception, needed for the pipe through which Xvfb reports its display number.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != inheritFd) close(fd);
        execvp(args[0], args.data());
        // Reached only when execvp failed. The parent learns of it as exit status 127, not as an
        // exception; _exit skips the exit handlers and buffered output copied from the parent.
        _exit(127);
    }
    pid_ = pid;
}

// The source is left with pid -1, which makes its destructor do nothing: one object at a time
// signals and reaps the child.
Process::Process(Process&& other) noexcept : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

Process::~Process() { Stop(); }

// Not a pure query: an exit noticed here is reaped and its status kept for later calls.
bool Process::Running() { return pid_ > 0 && !WaitForExit(0ms); }

std::optional<int> Process::WaitForExit(Duration limit) {
    // waitpid reports an exit once, so a known status is returned from memory. A moved-from object
    // has neither pid nor status of its own to wait for.
    if (status_ || pid_ <= 0) return status_;
    WaitUntil(
        [&] {
            int status = 0;
            // WNOHANG returns at once while the child still runs, which leaves the time limit to
            // WaitUntil.
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_.has_value();
        },
        limit);
    return status_;
}

void Process::Signal(int signal) const {
    // After reaping, the pid may belong to an unrelated process, so no signal is sent once the
    // status is known.
    if (pid_ > 0 && !status_) kill(pid_, signal);
}

void Process::Stop() {
    if (pid_ <= 0 || status_) return;
    kill(pid_, SIGTERM);
    // The child gets five seconds to end in an orderly way before it is killed.
    if (WaitForExit(5s)) return;
    kill(pid_, SIGKILL);
    // Also reaps the killed child, which would otherwise remain as a zombie.
    WaitForExit(5s);
}

// ---- X helpers ----

::Atom Intern(::Display* x, const char* name) { return XInternAtom(x, name, False); }

namespace {

// Lets a unique_ptr own memory that Xlib allocated, which has to be given back through XFree.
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
    // The length is counted in 32-bit units, so up to 64 MiB are asked for in one call. A missing
    // property is no failure: the call succeeds with type None and format 0, and the callers tell
    // by the format.
    if (XGetWindowProperty(x, w, property, 0, 1 << 24, False, type, &actualType, &format, &count, &after, &data) != Success)
        return {};
    std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    if (!data || actualType == None) return {};
    // Xlib hands out 32-bit items as C longs, whatever the size of a long: two items take 16 bytes
    // where a long has 8. Counting 4 bytes for each would cut the data short.
    const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    return std::vector<unsigned char>(data, data + count * itemSize);
}

// Sends a request the way window managers expect it: a client message about the window, sent to
// the root with the substructure masks, which the window manager listens for there. The fifth data
// item stays 0.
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
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(x);
}

// A window that went away while being read is no error for a driver: it just has nothing.
int IgnoreErrors(::Display*, XErrorEvent*) { return 0; }

}  // namespace

std::optional<std::string> Utf8Property(::Display* x, ::Window w, const char* name) {
    int format = 0;
    unsigned long count = 0;
    const auto raw = RawProperty(x, w, Intern(x, name), Intern(x, "UTF8_STRING"), format, count);
    // An absent property has format 0 and gives nothing, while a present but empty one gives an
    // empty string.
    if (format != 8) return std::nullopt;
    return std::string(raw.begin(), raw.end());
}

std::vector<long> CardinalProperty(::Display* x, ::Window w, const char* name, ::Atom type) {
    int format = 0;
    unsigned long count = 0;
    const auto raw = RawProperty(x, w, Intern(x, name), type, format, count);
    if (format != 32) return {};
    std::vector<long> values(count);
    // Works because RawProperty keeps the items in Xlib's layout of longs.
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

// 0 stands both for a window without the property, which the window manager has not taken over,
// and for a withdrawn one; 1 is normal and 3 iconic.
long WmState(::Display* x, ::Window w) {
    const auto state = CardinalProperty(x, w, "WM_STATE", Intern(x, "WM_STATE"));
    return state.empty() ? 0 : state[0];
}

// The children come in stacking order, the lowest first. A window that is gone and one without
// children both give an empty list.
std::vector<::Window> Children(::Display* x, ::Window w) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, w, &root, &parent, &children, &count)) return {};
    std::unique_ptr<::Window, XFreeDeleter> owned(children);
    return std::vector<::Window>(children, children + count);
}

std::vector<::Window> ClientWindowsOf(::Display* x, pid_t pid) {
    std::vector<::Window> found;
    // Walks the whole tree, because a reparenting window manager puts client windows inside its
    // frames, below the root's own children. WM_STATE leaves out windows of the program that are
    // not managed.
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

Geometry GeometryOf(::Display* x, ::Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x, w, &a)) return {};
    // The position is relative to the parent, which for a managed window is usually its frame.
    // Viewable means that the ancestors are mapped too, so a control in an iconified form does not
    // count. A window that is gone gives an empty, hidden geometry.
    return {{a.x, a.y, a.width, a.height}, a.map_state == IsViewable};
}

ClientSize ClientSizeOf(::Display* x, ::Window w) {
    const Box b = GeometryOf(x, w).Bounds;
    return {b.Width, b.Height};
}

void RequestClientSize(::Display* x, ::Window w, ClientSize size) {
    // X refuses a width or height of 0, and as errors are ignored the request would then simply
    // have no effect. The window manager may carry it out later or differently, so callers wait
    // for the size.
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
    // Translates the window's own corner, since the position from GeometryOf counts from the
    // frame: a client at (1, 20) in a borderless frame at (100, 50) gives (101, 70).
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
    return {rootX, rootY, local.Width, local.Height};
}

// A file that is missing or cannot be opened gives an empty string, which the polling callers take
// as "not there yet".
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path CopyInto(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / file.filename();
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// The first item is 1 to add the states and 0 to remove them. Both directions go in one message,
// so they change together; the final 2 marks the request as coming from the user and not from the
// program itself.
void RequestMaximised(::Display* x, ::Window w, bool maximised) {
    SendToRoot(x, w, "_NET_WM_STATE", maximised ? 1 : 0, static_cast<long>(Intern(x, "_NET_WM_STATE_MAXIMIZED_VERT")),
               static_cast<long>(Intern(x, "_NET_WM_STATE_MAXIMIZED_HORZ")), 2);
}

void RequestIconic(::Display* x, ::Window w) { SendToRoot(x, w, "WM_CHANGE_STATE", IconicState); }

void RequestActive(::Display* x, ::Window w) { SendToRoot(x, w, "_NET_ACTIVE_WINDOW", 2, CurrentTime); }

// The time comes first here and the source second, the other way round than for
// _NET_ACTIVE_WINDOW.
void RequestClose(::Display* x, ::Window w) { SendToRoot(x, w, "_NET_CLOSE_WINDOW", CurrentTime, 2); }

// Types into whichever window has the focus. The keysym is used only to find the key, so 'A'
// without shift types 'a'; shift is held down around the key when asked for.
void PressKey(::Display* x, unsigned long keysym, bool shift) {
    const unsigned shiftCode = XKeysymToKeycode(x, XK_Shift_L);
    const unsigned code = XKeysymToKeycode(x, keysym);
    if (shift) XTestFakeKeyEvent(x, shiftCode, True, 0);
    XTestFakeKeyEvent(x, code, True, 0);
    XTestFakeKeyEvent(x, code, False, 0);
    if (shift) XTestFakeKeyEvent(x, shiftCode, False, 0);
    XSync(x, False);
}

void Click(::Display* x, ::Window w, int localX, int localY) {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // The pointer works in screen coordinates. The click goes to whatever lies on top at that
    // point, so a covered window does not receive it.
    XTranslateCoordinates(x, w, DefaultRootWindow(x), localX, localY, &rootX, &rootY, &child);
    XTestFakeMotionEvent(x, DefaultScreen(x), rootX, rootY, 0);
    XTestFakeButtonEvent(x, 1, True, 0);
    XTestFakeButtonEvent(x, 1, False, 0);
    XSync(x, False);
}

std::vector<std::uint32_t> Pixels(::Display* x, ::Window w, int& width, int& height) {
    const Box b = GeometryOf(x, w).Bounds;
    width = b.Width;
    height = b.Height;
    std::vector<std::uint32_t> pixels;
    // X gives no image of a window that is not viewable or reaches beyond the screen. The result
    // is then empty, although width and height are already set.
    XImage* image = XGetImage(x, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    // Stored row by row, so the pixel at column 5 of row 2 in a window 100 wide is at index 205.
    // The mask keeps the 24 colour bits.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

std::ostream& operator<<(std::ostream& out, const Shown& s) {
    if (!s.Viewable) return out << "(not shown)";
    return out << s.Bounds;
}
std::ostream& operator<<(std::ostream& out, const ShownLayout& l) {
    return out << "memo " << l.Memo << ", button " << l.Button << ", edit " << l.Edit;
}

ShownLayout AsShown(const FormLayout& logical) {
    // A box without width or height is expected to be hidden. Its bounds are cleared, as Layout
    // clears those of a hidden control, so that the two compare equal.
    auto shown = [](const Box& b) { return b.Width > 0 && b.Height > 0 ? Shown{b, true} : Shown{{}, false}; };
    return {shown(logical.Memo), shown(logical.Button), shown(logical.Edit)};
}

// ---- Session ----

Session::Session(int ppi, bool settingsDaemon) { Start("1920x1200x24", ppi, settingsDaemon, false); }

Session::Session(TwoMonitors, int ppi) { Start("2560x1000x24", ppi, false, true); }

void Session::Run(const std::vector<std::string>& argv) {
    Process tool(argv, {}, work_ / "tools.log");
    // A tool that does not end in time has no status, which differs from 0 and throws too. The
    // message uses the second argument, so argv needs at least two entries.
    if (tool.WaitForExit() != 0) throw std::runtime_error("failed: " + argv.at(0) + " " + argv.at(1));
}

void Session::RemoveMonitor(const std::string& name) { Run({"xrandr", "--delmonitor", name}); }

// With two monitors this also decides where the next window opens, as openbox is set there to
// place windows by the pointer.
void Session::MovePointer(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
    XSync(display_, False);
}

void Session::Start(const std::string& screen, int ppi, bool settingsDaemon, bool twoMonitors) {
    char pattern[] = "/tmp/anchorform-qt.XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary directory");
    work_ = pattern;

    // The server picks a free display number and tells it through a pipe.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // -noreset keeps the server from starting afresh when its last client leaves, which would wipe
    // the root's properties set below.
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                             "-nolisten", "tcp", "-noreset"},
                    std::map<std::string, std::string>{}, work_ / "xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    char c = 0;
    // The number comes as digits and a newline: '1', '2', '\n' gives display ":12". Polling for
    // 100 ms at a time lets the deadline be checked while nothing arrives.
    while (std::chrono::steady_clock::now() < deadline && poll(&readable, 1, 100) >= 0) {
        if (!(readable.revents & POLLIN)) continue;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    displayName_ = ":" + number;
    // Set in the test's own environment, from which the programs started later inherit it. Without
    // WAYLAND_DISPLAY they do not turn to a compositor of the surrounding desktop.
    setenv("DISPLAY", displayName_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    XSetErrorHandler(&IgnoreErrors);
    // Each failed try leaves display_ null, which the check below and the destructor rely on.
    WaitUntil([&] { return (display_ = XOpenDisplay(displayName_.c_str())) != nullptr; });
    if (!display_) throw std::runtime_error("cannot open " + displayName_);

    // The root property that xrdb would set. Xlib reads it when a program opens its connection, so
    // it must be there before the programs start.
    const std::string resources = "Xft.dpi:\t" + std::to_string(ppi) + "\n";
    XChangeProperty(display_, Root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XSync(display_, False);

    if (settingsDaemon) {
        WriteSettings(ppi);
        settings_.emplace(std::vector<std::string>{"xsettingsd", "-c", (work_ / "xsettingsd.conf").string()},
                          std::map<std::string, std::string>{}, work_ / "xsettingsd.log");
        // A settings daemon announces itself by owning this selection of screen 0. Waiting for it
        // makes sure that a program started later finds the settings at its first look.
        const ::Atom selection = Intern(display_, "_XSETTINGS_S0");
        if (!WaitUntil([&] { return XGetSelectionOwner(display_, selection) != None; }))
            throw std::runtime_error("xsettingsd did not start");
    }

    if (twoMonitors) {
        // Pixels over millimetres for width and height, then the offset: 1280 pixels on 339 mm are
        // about 96 dots per inch. The second monitor starts at 1280, where the first one ends.
        Run({"xrandr", "--setmonitor", "LEFT", "1280/339x1000/265+0+0", "screen"});
        Run({"xrandr", "--setmonitor", "RIGHT", "1280/339x1000/265+1280+0", "none"});
        // The system's configuration with one change: new windows go where the pointer is.
        std::string text = ReadFile("/etc/xdg/openbox/rc.xml");
        const std::string primary = "<monitor>Primary</monitor>";
        const auto at = text.find(primary);
        // Without this check a changed system file would leave openbox placing windows by its old
        // rule, and tests would fail far from the cause.
        if (at == std::string::npos) throw std::runtime_error("openbox's rc.xml has no placement monitor");
        text.replace(at, primary.size(), "<monitor>Mouse</monitor>");
        std::filesystem::create_directories(work_ / ".config/openbox");
        std::ofstream(work_ / ".config/openbox/rc.xml") << text;
    }

    // HOME points to the work folder, so openbox takes the configuration written above, if there
    // is one, and not that of the user running the tests.
    windowManager_.emplace(std::vector<std::string>{"openbox", "--sm-disable"},
                           std::map<std::string, std::string>{{"HOME", work_.string()}}, work_ / "openbox.log");
    if (!WaitUntil([&] { return !CardinalProperty(display_, Root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); }))
        throw std::runtime_error("the window manager did not start");
    WaitUntilTheWindowManagerManages();
}

// Openbox announces itself (_NET_SUPPORTING_WM_CHECK) as soon as it redirects the root's
// map requests, but drops every request that arrives while it is still starting: a window
// mapped then stays unmapped for good, and the test sees a program without a window. Only
// a window it has managed shows that it now takes them.
void Session::WaitUntilTheWindowManagerManages() {
    // An ordinary window directly below the root, so that mapping it goes through the window
    // manager as a program's window would.
    const ::Window probe = XCreateSimpleWindow(display_, Root(), 0, 0, 10, 10, 0, 0, 0);
    bool managed = false;
    // Mapped again each round: a request dropped during the start asks nothing any more.
    const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
    while (!managed && std::chrono::steady_clock::now() < deadline) {
        XMapWindow(display_, probe);
        XSync(display_, False);
        // WM_STATE is set by the window manager when it takes a window over. Two seconds without
        // it count as a dropped request.
        managed = WaitUntil([&] { return WmState(display_, probe) != 0; }, 2s);
    }
    // Removed before the result is checked, so that it is gone in either case and cannot be taken
    // for a program's window.
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    if (!managed) throw std::runtime_error("the window manager never managed a window");
}

// Takes things down in reverse: clients first, the server last. The test's own connection must be
// closed before Xvfb ends, as Xlib ends the whole process when a connection in use breaks.
Session::~Session() {
    windowManager_.reset();
    settings_.reset();
    if (display_) XCloseDisplay(display_);
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
}

::Window Session::Root() const { return DefaultRootWindow(display_); }

ClientSize Session::ScreenSize() const {
    return {DisplayWidth(display_, DefaultScreen(display_)), DisplayHeight(display_, DefaultScreen(display_))};
}

void Session::WriteSettings(int ppi) const {
    // Xft/DPI is in 1024ths of a dot per inch.
    std::ofstream(work_ / "xsettingsd.conf") << "Xft/DPI " << ppi * 1024 << "\n";
}

void Session::ChangeDensity(int ppi) {
    if (!settings_) throw std::logic_error("the session has no settings daemon");
    // Written before the signal, or the daemon would read the old value. The Xft.dpi resource
    // keeps the density the session started with.
    WriteSettings(ppi);
    settings_->Signal(SIGHUP);  // xsettingsd reads its file anew and announces the change
}

// ---- what a program holds ----

ProgramHoldings HoldingsOf(const std::filesystem::path& socketPath) {
    // Sends "?" to the probe's socket and collects the answer until the other side closes the
    // connection or stays silent too long.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    // The path has to fit together with its closing zero byte: where sun_path has 108 bytes, 107
    // characters are the longest.
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    std::string answer;
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (connected && write(fd, "?", 1) == 1) {
        // Bounded: the probe answers within its own ten seconds, or not at all.
        pollfd wait{fd, POLLIN, 0};
        char buffer[256];
        while (poll(&wait, 1, 15000) == 1) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    std::istringstream in(answer);
    std::string blocks, heap, widgets, windows;
    ProgramHoldings h;
    // Expects labels and numbers in turn: "blocks 120 heap 4096 widgets 4 windows 5" gives 120
    // blocks, 4096 bytes, 4 widgets and 5 windows. A failed connection or a timeout leaves too
    // little text and ends here as well.
    if (!(in >> blocks >> h.HeapBlocks >> heap >> h.HeapBytes >> widgets >> h.Widgets >> windows >> h.Windows) || blocks != "blocks")
        throw std::runtime_error("the holdings probe gave no count (" + (connected ? "answer '" + answer + "'" : "no connection") + ")");
    return h;
}

// An empty result means that nothing grew. The slack applies to heap blocks alone: with 1000
// before and a slack of 20, 1020 passes and 1021 is reported. Bytes in use are not compared, and a
// count that shrinks is not reported.
std::vector<std::string> Grown(const ProgramHoldings& before, const ProgramHoldings& after, std::int64_t heapBlockSlack) {
    std::vector<std::string> grown;
    auto check = [&](const char* what, std::int64_t from, std::int64_t to, std::int64_t slack) {
        if (to > from + slack) grown.push_back(std::string(what) + ": " + std::to_string(from) + " -> " + std::to_string(to));
    };
    check("heap blocks", before.HeapBlocks, after.HeapBlocks, heapBlockSlack);
    check("widgets", before.Widgets, after.Widgets, 0);
    check("windows", before.Windows, after.Windows, 0);
    return grown;
}

std::ostream& operator<<(std::ostream& out, const ProgramHoldings& h) {
    return out << "heap " << h.HeapBlocks << " blocks, " << h.HeapBytes << " bytes in use, widgets " << h.Widgets << ", windows " << h.Windows;
}

// ---- RunningForm ----

namespace {
// Numbers the log files, so that no two runs in this process share one: logs are appended to, and
// FocusedControl would otherwise find an earlier run's lines.
int runs = 0;
}

// Starts the program behind the launcher's arguments and waits for its window. The window is
// looked up by the pid of the started process, so a launcher must replace itself with the program,
// as setpriv does, and not start it as a child. log_ must stay declared before program_, whose
// start uses it.
RunningForm::RunningForm(Session& session, const std::filesystem::path& program, std::map<std::string, std::string> env,
                         std::vector<std::string> launcher)
    : session_(session),
      log_(session.WorkDir() / ("program-" + std::to_string(++runs) + ".log")),
      program_([&] {
                   launcher.push_back(program.string());
                   return launcher;
               }(),
               [&] {
                   // emplace leaves an existing entry alone, so values given by the caller win
                   // over these defaults.
                   env.emplace("QT_USE_NATIVE_WINDOWS", "1");
                   env.emplace("QT_LOGGING_RULES", "anchorform.focus.debug=true");
                   return env;
               }(),
               log_) {
    ::Display* x = session_.X();
    // The window can be there before its controls are, so the wait goes on until it has three
    // children.
    WaitUntil([&] {
        for (::Window w : ClientWindowsOf(x, program_.Pid()))
            if (Utf8Property(x, w, "_NET_WM_NAME") == std::string(kCaption) && GeometryOf(x, w).Viewable) form_ = w;
        return form_ != 0 && Children(x, form_).size() == 3;
    }, kStartPatience);
    if (!form_) {
        // What there is of the program, for the report.
        std::ostringstream seen;
        std::function<void(::Window)> walk = [&](::Window w) {
            const auto pids = CardinalProperty(x, w, "_NET_WM_PID", XA_CARDINAL);
            if (!pids.empty() && pids[0] == program_.Pid())
                seen << "window " << w << " name '" << Utf8Property(x, w, "_NET_WM_NAME").value_or("") << "' WM_STATE "
                     << WmState(x, w) << " viewable " << GeometryOf(x, w).Viewable << " children "
                     << Children(x, w).size() << "\n";
            for (::Window child : Children(x, w)) walk(child);
        };
        walk(DefaultRootWindow(x));
        throw std::runtime_error("the form did not appear (running: " + std::to_string(program_.Running()) + ")\n" +
                                 seen.str() + "program log:\n" + Log());
    }
    // Read once and kept, in X's stacking order; the controls' handles are not looked up again
    // later.
    controls_ = Children(x, form_);
    if (controls_.size() != 3) throw std::runtime_error("the form has not three controls");
    // Up and running once the first activation has put the focus in the first control.
    WaitForFocus("Memo1");
}

// Gives the bounds of hidden controls too, where Layout blanks them.
FormLayout RunningForm::Placed() const {
    return {GeometryOf(session_.X(), Memo()).Bounds, GeometryOf(session_.X(), Button()).Bounds,
            GeometryOf(session_.X(), Edit()).Bounds};
}

ShownLayout RunningForm::Layout() const {
    auto shown = [&](::Window w) {
        const Geometry g = GeometryOf(session_.X(), w);
        return g.Viewable ? Shown{g.Bounds, true} : Shown{{}, false};
    };
    return {shown(Memo()), shown(Button()), shown(Edit())};
}

// Returns the last layout seen even if it never became the expected one, so that the caller's
// comparison can show the difference.
ShownLayout RunningForm::SettledLayout(const ShownLayout& expected) const {
    ShownLayout seen;
    WaitUntil([&] { return (seen = Layout()) == expected; });
    return seen;
}

void RunningForm::ResizeAndSettle(ClientSize size, const ShownLayout& expected) {
    RequestClientSize(session_.X(), form_, size);
    // Waits for both, as the window reaches its size before the program has moved its controls. A
    // timeout is not reported; the caller has to check the layout itself.
    WaitUntil([&] { return Client() == size && Layout() == expected; });
}

std::string RunningForm::Log() const { return ReadFile(log_); }

// Reads the focus from the program's own log, which needs the logging rule set in the constructor.
// The last matching line wins: after "anchorform.focus: focus Edit1 ..." the answer is "Edit1". It
// is empty if no focus was logged.
std::string RunningForm::FocusedControl() const {
    std::istringstream lines(Log());
    std::string line, focused;
    const std::string marker = "anchorform.focus: focus ";
    while (std::getline(lines, line))
        if (const auto at = line.find(marker); at != std::string::npos) {
            const std::string rest = line.substr(at + marker.size());
            focused = rest.substr(0, rest.find(' '));
        }
    return focused;
}

bool RunningForm::WaitForFocus(const std::string& name, Duration limit) const {
    return WaitUntil([&] { return FocusedControl() == name; }, limit);
}

// Asks through the window manager, as a click on the close button would, so the program may take
// its time or decline. The result is empty if it still runs after the wait; otherwise it is the
// exit status.
std::optional<int> RunningForm::Close() {
    RequestClose(session_.X(), form_);
    return program_.WaitForExit();
}

}  // namespace xdriver
