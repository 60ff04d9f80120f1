#pragma once
// Drives the Linux program from outside, as a user and a window manager would: a private X
// display with a real window manager (and, when asked, a settings daemon), the program as a
// separate process, its windows read and changed through the X server, real key presses.
// Every wait is bounded; every process started here is stopped by its pid by the object
// that started it, at the end of the test at the latest.

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shared/Expectations.h"
#include "shared/Wait.h"

namespace xdriver {

using namespace std::chrono_literals;
using expectations::Box;
using expectations::ClientSize;
using expectations::FormLayout;
using polling::Duration;
using polling::kPatience;
using polling::WaitUntil;

// Starting a program (Qt, fontconfig, the window manager's placement) can take longer still
// while other builds share the machine's cores.
inline constexpr Duration kStartPatience = 60s;

// A child process, ended by its pid (SIGTERM, then SIGKILL) if it still runs when dropped.
class Process {
public:
    // Starts `argv` with `env` added to this process's environment; its standard output and
    // error go to `log` when given.
    // `inheritFd`, when not -1, stays open in the child.
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
            const std::filesystem::path& log = {}, int inheritFd = -1);
    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    ~Process();

    pid_t Pid() const { return pid_; }
    bool Running();
    // The exit status once the process has ended within `limit`: its exit code, or 128 + the
    // signal that ended it.
    std::optional<int> WaitForExit(Duration limit = kPatience);
    void Stop();
    void Signal(int signal) const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A private X server with a window manager. DISPLAY points at it while it lives.
class Session {
public:
    // `ppi`: the Xft.dpi resource programs read at start (RESOURCE_MANAGER); with
    // `settingsDaemon` an XSETTINGS daemon also announces it as Xft/DPI, and can change it.
    explicit Session(int ppi = 96, bool settingsDaemon = false);
    // Two RandR monitors side by side on one 2560 x 1000 screen, LEFT at 0 and RIGHT at 1280,
    // 1280 x 1000 pixels and 339 x 265 mm each (96 pixels per inch), the window manager
    // placing a new window on the monitor under the pointer, as most desktops do.
    struct TwoMonitors {};
    Session(TwoMonitors, int ppi = 96);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ::Display* X() const { return display_; }
    ::Window Root() const;
    ClientSize ScreenSize() const;
    const std::filesystem::path& WorkDir() const { return work_; }
    // Announces a new density through the settings daemon, as a desktop's settings do.
    void ChangeDensity(int ppi);
    // Takes a RandR monitor away, as unplugging it does (xrandr --delmonitor).
    void RemoveMonitor(const std::string& name);
    void MovePointer(int x, int y);

private:
    void Start(const std::string& screen, int ppi, bool settingsDaemon, bool twoMonitors);
    void WriteSettings(int ppi) const;
    void WaitUntilTheWindowManagerManages();
    void Run(const std::vector<std::string>& argv);

    std::filesystem::path work_;
    std::optional<Process> server_;
    std::string displayName_;
    ::Display* display_ = nullptr;
    std::optional<Process> windowManager_;
    std::optional<Process> settings_;
};

// ---- reading and changing windows ----

::Atom Intern(::Display* x, const char* name);
std::optional<std::string> Utf8Property(::Display* x, ::Window w, const char* name);
std::vector<long> CardinalProperty(::Display* x, ::Window w, const char* name, ::Atom type);
std::vector<::Atom> AtomProperty(::Display* x, ::Window w, const char* name);
bool HasState(::Display* x, ::Window w, const char* stateAtom);
// ICCCM WM_STATE: 1 normal, 3 iconic, 0 withdrawn or none.
long WmState(::Display* x, ::Window w);

// Top-level client windows of a process (by _NET_WM_PID), as the window manager manages them.
std::vector<::Window> ClientWindowsOf(::Display* x, pid_t pid);

struct Geometry {
    Box Bounds;        // relative to the parent window
    bool Viewable = false;
};
Geometry GeometryOf(::Display* x, ::Window w);
ClientSize ClientSizeOf(::Display* x, ::Window w);
std::vector<::Window> Children(::Display* x, ::Window w);  // bottom to top

// Asks the window manager, as a pager or a user would.
void RequestClientSize(::Display* x, ::Window w, ClientSize size);  // XResizeWindow
void RequestMove(::Display* x, ::Window w, int left, int top);       // XMoveWindow, as a drag ends
// Where the window's client area is on the screen.
Box RootBounds(::Display* x, ::Window w);
void RequestMaximised(::Display* x, ::Window w, bool maximised);     // _NET_WM_STATE
void RequestIconic(::Display* x, ::Window w);                         // WM_CHANGE_STATE
void RequestActive(::Display* x, ::Window w);                         // _NET_ACTIVE_WINDOW
void RequestClose(::Display* x, ::Window w);                          // _NET_CLOSE_WINDOW
// Real input through the XTEST extension, to whatever window has the keyboard focus.
void PressKey(::Display* x, unsigned long keysym, bool shift = false);
void Click(::Display* x, ::Window w, int localX, int localY);
// Pixels of a window, as packed 0xRRGGBB, row by row.
std::vector<std::uint32_t> Pixels(::Display* x, ::Window w, int& width, int& height);

// A file's whole content, as the programs of a session leave logs and answers; empty if it
// cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// A copy of `file` (its permissions too) in `folder`, made if need be: for what must be reached
// by a path of the test's choosing rather than the build tree's, which may be anywhere.
std::filesystem::path CopyInto(const std::filesystem::path& file, const std::filesystem::path& folder);

// ---- what a program holds ----

// Read inside the program by the holdings probe (tests/qt/probe, preloaded with LD_PRELOAD and
// answering on the socket ANCHORFORM_HOLDINGS_SOCKET names): its live heap blocks, the bytes
// in use on its heap, its widgets and its windows. The bytes are shown, not checked: Qt's own
// buffers grow in place over a storm (some 60-80 KiB over ten thousand sizes, with the number
// of blocks flat), which would hide a small leak or fake one.
struct ProgramHoldings {
    std::int64_t HeapBlocks = 0, HeapBytes = 0, Widgets = 0, Windows = 0;
};
ProgramHoldings HoldingsOf(const std::filesystem::path& socket);
// What grew from `before` to `after`, one line each; empty when nothing did. The live blocks
// may rise by up to `heapBlockSlack`: Qt keeps some of its own as it goes.
std::vector<std::string> Grown(const ProgramHoldings& before, const ProgramHoldings& after, std::int64_t heapBlockSlack);
std::ostream& operator<<(std::ostream& out, const ProgramHoldings& h);

// ---- AnchorForm, the program under test ----

inline constexpr const char* kCaption = "GUI\u3000フォームのサイズ変更にコンポーネント位置を追従";

// How X shows a control placed at a logical rectangle: a control without area is unmapped.
struct Shown {
    Box Bounds;
    bool Viewable = true;
    friend bool operator==(const Shown&, const Shown&) = default;
};
struct ShownLayout {
    Shown Memo, Button, Edit;
    friend bool operator==(const ShownLayout&, const ShownLayout&) = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& s);
std::ostream& operator<<(std::ostream& out, const ShownLayout& l);
ShownLayout AsShown(const FormLayout& logical);

class RunningForm {
public:
    // Starts the program on the session's display and waits until its form is up and has
    // first taken the focus. The children are made native X windows (QT_USE_NATIVE_WINDOWS)
    // so that their rectangles can be read from outside.
    // `env` is added to the program's environment; `launcher`, when given, is the command
    // that runs it (another user's, say), with the program's path appended.
    RunningForm(Session& session, const std::filesystem::path& program, std::map<std::string, std::string> env = {},
                std::vector<std::string> launcher = {});

    ::Window Form() const { return form_; }
    Process& Program() { return program_; }
    ClientSize Client() const { return ClientSizeOf(session_.X(), form_); }
    // The controls as X shows them now; an unmapped control with no area is reported as such.
    ShownLayout Layout() const;
    // The controls' rectangles whether shown or not (a minimised form's, say).
    FormLayout Placed() const;
    ::Window Memo() const { return controls_.at(0); }
    ::Window Button() const { return controls_.at(1); }
    ::Window Edit() const { return controls_.at(2); }

    // Resizes as a window manager would and waits until the window has the size and the
    // controls the layout expected for it (up to kPatience); the caller asserts.
    void ResizeAndSettle(ClientSize size, const ShownLayout& expected);
    // Waits until the layout is `expected` (up to kPatience); returns the last seen.
    ShownLayout SettledLayout(const ShownLayout& expected) const;

    // The control that last took the focus, as the program reports it (its focus log).
    std::string FocusedControl() const;
    bool WaitForFocus(const std::string& name, Duration limit = kPatience) const;
    std::string Log() const;

    // Closes as the user does and returns the exit status, if it ended in time.
    std::optional<int> Close();

private:
    Session& session_;
    std::filesystem::path log_;
    Process program_;
    ::Window form_ = 0;
    std::vector<::Window> controls_;
};

}  // namespace xdriver
