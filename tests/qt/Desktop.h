#pragma once
// What a desktop session adds around a program, for the tests that need more than a window
// manager: the session's message bus with the accessibility bus on it (read from outside as a
// screen reader reads it) and an input method (fcitx5 with Mozc, for Japanese).
//
// Mozc refuses to run as root, and a session bus takes only its own user's programs (root's
// among them not), so when the tests run as root everything of the
// session (bus, input method, the program under test) runs as the unprivileged user "nobody",
// in a home of its own, as a desktop user's programs would. What that user runs of the tests'
// own (the program, the tree's reader) is copied into that home first: the checkout and the
// build tree may be in a folder only their owner may enter. Every process started here is
// stopped by its pid by the object that started it.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"

namespace xdriver {

// The user the desktop's programs run as: this process's own, or "nobody" when that is root.
class DesktopUser {
public:
    DesktopUser();
    // `argv` as this user runs it.
    std::vector<std::string> Command(std::vector<std::string> argv) const;
    // Hands a file or folder the test made to this user.
    void Give(const std::filesystem::path& path) const;

private:
    std::optional<std::pair<unsigned, unsigned>> ids_;  // uid and gid to switch to, if any
};

class DesktopSession {
public:
    // A session bus with the accessibility bus launcher on it (dbus-run-session running
    // at-spi-bus-launcher), and with `inputMethod` fcitx5 with Mozc as the active input method.
    explicit DesktopSession(Session& display, bool inputMethod = false);
    // The same bus without an X display, for a Wayland compositor started on it afterwards;
    // its programs' logs go to `logs`.
    explicit DesktopSession(const std::filesystem::path& logs);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    const DesktopUser& User() const { return user_; }
    // The session's home, the user's own, which is also its runtime directory.
    const std::filesystem::path& Home() const { return home_; }
    // A copy of `file` in the session's home, the user's own: what a program of the session
    // is started from.
    std::filesystem::path Own(const std::filesystem::path& file) const;
    // The session's copy of the accessibility tree's reader.
    const std::filesystem::path& TreeReader() const { return treeReader_; }
    // What a program of the session finds in its environment: the bus, its home, the input
    // method and Qt's accessibility on.
    std::map<std::string, std::string> ProgramEnvironment() const;
    // The command a program of the session is started with (as the session's user).
    std::vector<std::string> Launcher() const { return user_.Command({}); }

    // The input method's candidate window: where it is on the screen when it is shown.
    std::optional<Box> CandidateWindow() const;
    // Whether the input method is on in the window that has the focus (fcitx5-remote), so
    // that what is typed there goes through Mozc.
    bool InputMethodActive() const;

    bool BusHasName(const std::string& name) const;

private:
    void Start(bool inputMethod);
    void StartInputMethod();

    Session* display_ = nullptr;
    std::filesystem::path logs_;
    DesktopUser user_;
    std::filesystem::path home_;
    std::filesystem::path treeReader_;
    std::string busAddress_;
    std::optional<Process> bus_;  // dbus-run-session
    // at-spi-bus-launcher, the one program dbus-run-session runs: the session bus ends with it.
    // Not this process's child: stopped by its pid all the same.
    pid_t launcher_ = -1;
    std::optional<Process> inputMethod_;
};

// The accessibility tree of one program as AT-SPI gives it (tests/qt/read-accessible-tree.py):
// the application, every object below it with its role, name, states, bounds and text.
class AccessibleTree {
public:
    // Reads it anew; nothing if the program is not on the accessibility bus (yet).
    static std::optional<AccessibleTree> Read(const DesktopSession& session, pid_t program);
    // Read once the program is on the bus with its form and controls; throws if it never is.
    static AccessibleTree ReadWhenReady(const DesktopSession& session, pid_t program);

    const nlohmann::json& Application() const { return application_; }
    // The objects below the application, depth first, whose role is `role`.
    std::vector<nlohmann::json> WithRole(const std::string& role) const;
    // The application's child that is shown: the form's window, whatever its role. Throws
    // unless exactly one is.
    nlohmann::json ShownWindow() const;
    // The control of the shown window whose state says "focused", named by what it is, as the
    // form has one of each: the multi-line text "Memo1", the single-line text "Edit1", the
    // push button "Button1". Anything else is described instead: "none focused", "2 focused:
    // Memo1 Edit1", "no window shown".
    std::string FocusedControl() const;

private:
    nlohmann::json application_;
};

// Waits until AT-SPI says the program's control `name` has the focus
// (AccessibleTree::FocusedControl), up to `limit`; returns what it said last, so that a
// failure names where the focus was.
std::string SettledFocus(const DesktopSession& session, pid_t program, const std::string& name,
                         Duration limit = kPatience);

bool HasState(const nlohmann::json& accessible, const std::string& state);
// Left, top, width, height of a bound the reader gave ("screen", "caretScreen").
Box BoxOf(const nlohmann::json& accessible, const char* which);

}  // namespace xdriver
