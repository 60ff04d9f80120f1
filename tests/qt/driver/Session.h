#pragma once
// A private X session for one test: a virtual X server, a real window manager (openbox) and,
// when asked, a settings daemon (xsettingsd) and two monitors. DISPLAY points at it while it
// lives; every process of it is stopped by its pid when it ends.

#include <X11/Xlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Base.h"
#include "Process.h"

namespace xdriver {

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

}  // namespace xdriver
