#pragma once
// A Wayland desktop for one test: a session bus with the accessibility bus on it, and one of
// the compositors people run, headless, started on that bus as the session's user by its own
// start script (tests/qt/wayland/start-<compositor>.sh), as a desktop's login would. Every
// process of it is stopped by its pid when it ends.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Desktop.h"

namespace xdriver {

enum class Compositor { Sway, Mutter, KWin };
const char* NameOf(Compositor compositor);

class WaylandDesktop {
public:
    // The compositor with its one output at `scale` ("1", "2", "1.5": as its settings take it).
    WaylandDesktop(Compositor compositor, const std::string& scale);
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    Compositor Kind() const { return kind_; }
    DesktopSession& Session() { return session_; }
    // What a program of the desktop finds in its environment: the session's, the compositor's
    // socket, and nothing of an X display.
    std::map<std::string, std::string> ProgramEnvironment() const;
    // The integer scale of each output as a client learns it (wl_output), read by a client.
    std::vector<int> OutputScales();

    // Runs `script` in KWin's scripting engine, where `report(value)` hands back one value as
    // JSON; what it reported, if it did in time.
    std::optional<nlohmann::json> KWinScript(const std::string& script);

    std::filesystem::path Log() const { return logs_ / "compositor.log"; }
    // A file for a client's output, gone with the desktop.
    std::filesystem::path ClientLog(const std::string& name) const { return logs_ / (name + ".log"); }

private:
    bool FindSocket();
    bool KWinTakesScripts();
    std::string UserCall(const std::vector<std::string>& argv);

    Compositor kind_;
    // The test's own folder for the logs and answers of the desktop's programs, gone with it.
    TemporaryFolder logsFolder_{"anchorform-wayland"};
    const std::filesystem::path& logs_ = logsFolder_.Path;
    DesktopSession session_{logs_};
    // Stopped before the bus it runs on, which goes before the folder with their logs.
    std::optional<Process> compositor_;
    std::string waylandDisplay_;
    int calls_ = 0;
};

}  // namespace xdriver
