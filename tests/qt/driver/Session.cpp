// A private X session: the server, the window manager, the settings daemon, the monitors.
#include "Session.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "Windows.h"

namespace xdriver {

const char* NameOf(WindowManager manager) { return manager == WindowManager::Mutter ? "Mutter" : "Openbox"; }

Session::Session(int ppi, bool settingsDaemon, WindowManager manager) : manager_(manager) {
    Start("1920x1200x24", ppi, settingsDaemon, false);
}

Session::Session(TwoMonitors, int ppi) { Start("2560x1000x24", ppi, false, true); }

void Session::Run(const std::vector<std::string>& argv) {
    Process tool(argv, {}, work_ / "tools.log");
    if (tool.WaitForExit() != 0) throw std::runtime_error("failed: " + argv.at(0) + " " + argv.at(1));
}

void Session::RemoveMonitor(const std::string& name) { Run({"xrandr", "--delmonitor", name}); }

void Session::MovePointer(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
    XSync(display_, False);
}

void Session::Start(const std::string& screen, int ppi, bool settingsDaemon, bool twoMonitors) {
    char pattern[] = "/tmp/anchorform-qt.XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary directory");
    work_ = pattern;

    // The one start of a private X server the scripts use too (scripts/lib/xvfb.sh): it tells
    // the display's number through a pipe once a client can connect.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    server_.emplace(std::vector<std::string>{XVFB_SERVE, std::to_string(fds[1]), (work_ / "xvfb.log").string(), "-screen",
                                             "0", screen, "-nolisten", "tcp", "-noreset"},
                    std::map<std::string, std::string>{}, work_ / "xvfb-serve.log", fds[1]);
    close(fds[1]);
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline && poll(&readable, 1, 100) >= 0) {
        if (!(readable.revents & POLLIN)) continue;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start: " + ReadFile(work_ / "xvfb-serve.log"));
    displayName_ = ":" + number;
    setenv("DISPLAY", displayName_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    XSetErrorHandler(&IgnoreErrors);
    WaitUntil([&] { return (display_ = XOpenDisplay(displayName_.c_str())) != nullptr; });
    if (!display_) throw std::runtime_error("cannot open " + displayName_);

    const std::string resources = "Xft.dpi:\t" + std::to_string(ppi) + "\n";
    XChangeProperty(display_, Root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XSync(display_, False);

    if (settingsDaemon) {
        WriteSettings(ppi);
        settings_.emplace(std::vector<std::string>{"xsettingsd", "-c", (work_ / "xsettingsd.conf").string()},
                          std::map<std::string, std::string>{}, work_ / "xsettingsd.log");
        const ::Atom selection = Intern(display_, "_XSETTINGS_S0");
        if (!WaitUntil([&] { return XGetSelectionOwner(display_, selection) != None; }))
            throw std::runtime_error("xsettingsd did not start");
    }

    if (twoMonitors) {
        Run({"xrandr", "--setmonitor", "LEFT", "1280/339x1000/265+0+0", "screen"});
        Run({"xrandr", "--setmonitor", "RIGHT", "1280/339x1000/265+1280+0", "none"});
        // The system's configuration with one change: new windows go where the pointer is.
        std::string text = ReadFile("/etc/xdg/openbox/rc.xml");
        const std::string primary = "<monitor>Primary</monitor>";
        const auto at = text.find(primary);
        if (at == std::string::npos) throw std::runtime_error("openbox's rc.xml has no placement monitor");
        text.replace(at, primary.size(), "<monitor>Mouse</monitor>");
        std::filesystem::create_directories(work_ / ".config/openbox");
        std::ofstream(work_ / ".config/openbox/rc.xml") << text;
    }

    StartWindowManager();
}

void Session::StartWindowManager() {
    if (manager_ == WindowManager::Openbox) {
        windowManager_.emplace(std::vector<std::string>{"openbox", "--sm-disable"},
                               std::map<std::string, std::string>{{"HOME", work_.string()}}, work_ / "openbox.log");
    } else {
        // Its settings (the keys to tile a window among them) are the schemas' defaults, read
        // from a keyfile in the session's folder rather than a user's settings database; it
        // needs a runtime folder of its own, and finds no session bus, which it does without.
        const std::filesystem::path runtime = work_ / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        windowManager_.emplace(std::vector<std::string>{"mutter", "--x11", "--sm-disable"},
                               std::map<std::string, std::string>{{"HOME", work_.string()},
                                                                  {"XDG_CONFIG_HOME", (work_ / ".config").string()},
                                                                  {"XDG_RUNTIME_DIR", runtime.string()},
                                                                  {"GSETTINGS_BACKEND", "keyfile"},
                                                                  {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (runtime / "no-bus").string()}},
                               work_ / "mutter.log");
    }
    if (!WaitUntil([&] { return !CardinalProperty(display_, Root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); }, kStartPatience))
        throw std::runtime_error(std::string("the window manager did not start: ") + NameOf(manager_) + "\n" +
                                 ReadFile(work_ / (manager_ == WindowManager::Openbox ? "openbox.log" : "mutter.log")));
    WaitUntilTheWindowManagerManages();
}

// Openbox announces itself (_NET_SUPPORTING_WM_CHECK) as soon as it redirects the root's
// map requests, but drops every request that arrives while it is still starting: a window
// mapped then stays unmapped for good, and the test sees a program without a window. Only
// a window it has managed shows that it now takes them.
void Session::WaitUntilTheWindowManagerManages() {
    const ::Window probe = XCreateSimpleWindow(display_, Root(), 0, 0, 10, 10, 0, 0, 0);
    bool managed = false;
    // Mapped again each round: a request dropped during the start asks nothing any more.
    const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
    while (!managed && std::chrono::steady_clock::now() < deadline) {
        XMapWindow(display_, probe);
        XSync(display_, False);
        managed = WaitUntil([&] { return WmState(display_, probe) != 0; }, 2s);
    }
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    if (!managed) throw std::runtime_error("the window manager never managed a window");
}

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
    WriteSettings(ppi);
    settings_->Signal(SIGHUP);  // xsettingsd reads its file anew and announces the change
}

}  // namespace xdriver
