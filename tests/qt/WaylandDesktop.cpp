// A Wayland desktop for one test: the session's bus, its compositor, and what asks them.
#include "WaylandDesktop.h"

#include <cstdlib>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace xdriver {

namespace fs = std::filesystem;

// The result is also part of a file name: the constructor builds "start-kwin.sh" from it, so a new
// compositor needs a start script whose name matches.
const char* NameOf(Compositor compositor) {
    switch (compositor) {
        case Compositor::Sway: return "sway";
        case Compositor::Mutter: return "mutter";
        case Compositor::KWin: return "kwin";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

// Returns only once the desktop can be used: the compositor's socket exists and, for KWin,
// scripting answers. If it throws, the members already built are destroyed, among them the
// compositor's process and the session.
WaylandDesktop::WaylandDesktop(Compositor compositor, const std::string& scale) : kind_(compositor) {
    // The start scripts run as the session's user, who may not enter the checkout.
    CopyInto(fs::path(WAYLAND_STARTS) / "compositor.sh", session_.Home() / "bin");
    const fs::path start = session_.Own(fs::path(WAYLAND_STARTS) / (std::string("start-") + NameOf(compositor) + ".sh"));
    auto env = session_.ProgramEnvironment();
    // Removed from this copy only; programs started later get their environment from the session
    // afresh.
    env.erase("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    compositor_.emplace(session_.User().Command({start.string(), scale}), env, Log());
    // The wait also ends when the compositor exits, so a failed start is reported at once, not
    // after the full patience. The wait can therefore succeed without a socket, which is why the
    // name is checked as well.
    if (!WaitUntil([&] { return FindSocket() || !compositor_->Running(); }, kStartPatience) || waylandDisplay_.empty())
        throw std::runtime_error(std::string(NameOf(compositor)) + " did not start:\n" + ReadFile(Log()));
    // Scripts reach KWin on the bus, where it offers them a while after its socket.
    if (compositor == Compositor::KWin && !WaitUntil([&] { return KWinTakesScripts(); }, kStartPatience))
        throw std::runtime_error("KWin takes no scripts on the session's bus:\n" + ReadFile(Log()));
}

// Looks for the socket in the session's home and keeps its name in waylandDisplay_. A compositor
// puts a lock file such as "wayland-0.lock" beside "wayland-0", hence the tests on suffix and file
// type. If the folder cannot be opened, the error code makes the loop run zero times, and the
// caller polls again.
bool WaylandDesktop::FindSocket() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(session_.Home(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("wayland-") && !name.ends_with(".lock") && entry.is_socket()) waylandDisplay_ = name;
    }
    return !waylandDisplay_.empty();
}

std::map<std::string, std::string> WaylandDesktop::ProgramEnvironment() const {
    auto env = session_.ProgramEnvironment();
    // A client takes this name relative to its XDG_RUNTIME_DIR. emplace does not overwrite a value
    // the session has already set.
    env.emplace("WAYLAND_DISPLAY", waylandDisplay_);
    return env;
}

// What a command of the session's user printed, if it ended well in time.
std::string WaylandDesktop::UserCall(const std::vector<std::string>& argv) {
    // The counter is shared with KWinScript and gives each call a file of its own.
    const fs::path out = logs_ / ("call-" + std::to_string(++calls_) + ".txt");
    Process call(session_.User().Command(argv), ProgramEnvironment(), out);
    const auto status = call.WaitForExit();
    // Read and removed before the status is checked, so a failed call leaves no file behind and
    // its output still reaches the exception.
    std::string text = ReadFile(out);
    fs::remove(out);
    if (status != 0) throw std::runtime_error(argv.at(0) + " failed: " + text);
    return text;
}

std::vector<int> WaylandDesktop::OutputScales() {
    std::istringstream info(UserCall({"wayland-info"}));
    // Each global's block starts with "interface: 'NAME'"; a wl_output's says "scale: N".
    std::vector<int> scales;
    // True while the lines belong to a wl_output block. Each "interface: " line sets it anew, so a
    // "scale: " in another global's block is not counted.
    bool output = false;
    for (std::string line; std::getline(info, line);) {
        if (line.starts_with("interface: ")) output = line.starts_with("interface: 'wl_output'");
        const auto at = line.find("scale: ");
        if (output && at != std::string::npos) scales.push_back(std::stoi(line.substr(at + 7)));
    }
    return scales;
}

// Asks for the bus name first, then whether the /Scripting object lists the scripting interface,
// since the name can appear before the object does.
bool WaylandDesktop::KWinTakesScripts() {
    if (!session_.BusHasName("org.kde.KWin")) return false;
    try {
        return UserCall({"dbus-send", "--bus=" + session_.ProgramEnvironment().at("DBUS_SESSION_BUS_ADDRESS"), "--print-reply",
                         "--dest=org.kde.KWin", "/Scripting", "org.freedesktop.DBus.Introspectable.Introspect"})
                   .find("org.kde.kwin.Scripting") != std::string::npos;
    } catch (const std::runtime_error&) {
        // A failed call means "not yet": letting it through would end the constructor's wait at
        // the first early attempt.
        return false;
    }
}

std::optional<nlohmann::json> WaylandDesktop::KWinScript(const std::string& script) {
    if (kind_ != Compositor::KWin) throw std::logic_error("only KWin takes scripts");
    // Its printed lines go to KWin's standard error ("js: ..."), each report marked as its own.
    const std::string name = "anchorform-" + std::to_string(++calls_);
    // The space at the end keeps "anchorform-1" from matching a line of "anchorform-12"; the log
    // still holds the reports of earlier scripts.
    const std::string marker = "js: " + name + " ";
    const fs::path file = session_.Home() / (name + ".js");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before KWin is asked to load it.
    std::ofstream(file) << "function report(value) { print(\"" << name << " \" + JSON.stringify(value)); }\n" << script << "\n";
    session_.User().Give(file);
    const std::string bus = "--bus=" + session_.ProgramEnvironment().at("DBUS_SESSION_BUS_ADDRESS");
    const std::string loaded = UserCall({"dbus-send", bus, "--print-reply", "--dest=org.kde.KWin", "/Scripting",
                                         "org.kde.kwin.Scripting.loadScript", "string:" + file.string(), "string:" + name});
    // The reply carries the script's number, and the script is then run through the object of that
    // name: "int32 3" leads to "/3".
    std::smatch id;
    if (!std::regex_search(loaded, id, std::regex(R"(int32 (\d+))"))) throw std::runtime_error("KWin did not load a script: " + loaded);
    std::string object = "/";
    object += id[1].str();
    UserCall({"dbus-send", bus, "--print-reply", "--dest=org.kde.KWin", object, "org.kde.kwin.Script.run"});
    std::optional<nlohmann::json> reported;
    // Reads the whole log again each time and waits for the line's end, because half a line would
    // not parse as JSON. From "js: anchorform-7 true" the 17 characters of the marker are cut,
    // leaving "true".
    WaitUntil([&] {
        const std::string log = ReadFile(Log());
        const auto at = log.find(marker);
        if (at == std::string::npos) return false;
        const auto end = log.find('\n', at);
        if (end == std::string::npos) return false;
        reported = nlohmann::json::parse(log.substr(at + marker.size(), end - at - marker.size()));
        return true;
    });
    // Also done when no report came in time; the result is then empty.
    UserCall({"dbus-send", bus, "--print-reply", "--dest=org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript",
              "string:" + name});
    fs::remove(file);
    return reported;
}

}  // namespace xdriver
