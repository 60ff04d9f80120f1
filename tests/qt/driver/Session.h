#pragma once
// A private X session for one test: a virtual X server, a real window manager (openbox, or
// GNOME's mutter on X11) and, when asked, a settings daemon (xsettingsd) and two monitors. DISPLAY points at it while it
// lives; every process of it is stopped by its pid when it ends.

#include <X11/Xlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Base.h"
#include "Process.h"

namespace xdriver {

// The window managers a session can run: openbox, and GNOME's own, mutter, as an X11 window
// and compositing manager without the rest of GNOME (no shell, no session bus).
enum class WindowManager { Openbox, Mutter };
const char* NameOf(WindowManager manager);

// A private X server with a window manager. DISPLAY points at it while it lives.
class Session {
public:
    // `ppi`: the Xft.dpi resource programs read at start (RESOURCE_MANAGER); with
    // `settingsDaemon` an XSETTINGS daemon also announces it as Xft/DPI, and can change it.
    explicit Session(int ppi = 96, bool settingsDaemon = false, WindowManager manager = WindowManager::Openbox);
    // Two RandR monitors side by side on one 2560 x 1000 screen, LEFT at 0 and RIGHT at 1280,
    // 1280 x 1000 pixels and 339 x 265 mm each (96 pixels per inch), the window manager
    // placing a new window on the monitor under the pointer, as most desktops do.
    struct TwoMonitors {};
    Session(TwoMonitors, int ppi = 96);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ::Display* X() const { return display_; }
    WindowManager Manager() const { return manager_; }
    ::Window Root() const;
    ClientSize ScreenSize() const;
    const std::filesystem::path& WorkDir() const { return work_; }
    // Announces a new density through the settings daemon, as a desktop's settings do. It
    // returns once the daemon has been told, not once it has announced it: what is sent next
    // (a window manager's request, say) can reach the program before or after it.
    void ChangeDensity(int ppi);
    // Takes a RandR monitor away, as unplugging it does (xrandr --delmonitor).
    void RemoveMonitor(const std::string& name);
    void MovePointer(int x, int y);

private:
    void Start(const std::string& screen, int ppi, bool settingsDaemon, bool twoMonitors);
    void StartWindowManager();
    void WriteSettings(int ppi) const;
    void WaitUntilTheWindowManagerManages();
    void Run(const std::vector<std::string>& argv);

    WindowManager manager_ = WindowManager::Openbox;
    std::filesystem::path work_;
    std::optional<Process> server_;
    std::string displayName_;
    ::Display* display_ = nullptr;
    std::optional<Process> windowManager_;
    std::optional<Process> settings_;
};

}  // namespace xdriver
