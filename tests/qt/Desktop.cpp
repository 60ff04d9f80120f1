/*
 * Sets up a private desktop for a test and looks at programs running on it. A fresh temporary home
 * holds the configuration, then come a D-Bus session bus, the accessibility bus and, on request,
 * fcitx5; each start waits until the service can be found, because the next step or the tested
 * program relies on it. When the tests run as root, the helper programs run as another user, who
 * must be given the files first. Programs join the session through its environment variables, and
 * a Python reader turns their accessible trees into JSON for the queries on windows, roles and
 * focus.
 */
#include "Desktop.h"

#include <X11/Xutil.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace xdriver {

namespace fs = std::filesystem;

namespace {

bool Alive(pid_t pid) {
    // A process that has ended but was not reaped (its parent is gone) counts as ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // A stat file that cannot be opened or read means the process is gone.
    if (!std::getline(stat, line)) return false;
    // The command name stands in parentheses and may itself hold spaces or parentheses, so the
    // last ')' is the one to look for. In "42 (a) b) S 7" that is the one after b, and the state
    // letter S is two characters further on.
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

// Ends a process this one did not start itself (so cannot wait for) by its pid.
void StopForeign(pid_t pid) {
    // To kill, pid 0 means the caller's own process group and -1 every process it may signal, so
    // such values must stop here.
    if (pid <= 0 || !Alive(pid)) return;
    kill(pid, SIGTERM);
    // A process that ends on SIGTERM can clean up after itself. SIGKILL follows after five
    // seconds, so a stubborn one costs about ten in all.
    if (WaitUntil([&] { return !Alive(pid); }, 5s)) return;
    kill(pid, SIGKILL);
    WaitUntil([&] { return !Alive(pid); }, 5s);
}

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code error;
    // With the error code, a /proc that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process can end between the listing and this read; it is skipped.
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        // For "42 (sh) S 7 ..." the rest is " S 7 ...", which gives state S and parent 7.
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) children.push_back(std::stoi(name));
    }
    return children;
}

// fcitx5 as a Japanese user sets it up: the keyboard and Mozc in one group, Mozc on from the
// start in every window, each window with its own state.
void WriteInputMethodConfiguration(const fs::path& home) {
    const fs::path dir = home / ".config" / "fcitx5";
    fs::create_directories(dir);
    // The unnamed stream closes at the end of the statement, so the file is complete before fcitx5
    // is started.
    std::ofstream(dir / "profile") << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=mozc\n\n"
                                      "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                      "[Groups/0/Items/1]\nName=mozc\nLayout=\n\n"
                                      "[GroupOrder]\n0=Default\n";
    std::ofstream(dir / "config") << "[Behavior]\nActiveByDefault=True\nShareInputState=No\n";
}

}  // namespace

// ---- DesktopUser ----

DesktopUser::DesktopUser() {
    // Without root there is no other user to change to: ids_ stays empty, Command returns its
    // arguments unchanged and Give does nothing.
    if (geteuid() != 0) return;
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) throw std::runtime_error("no user 'nobody' to run the desktop's programs as");
    ids_.emplace(nobody->pw_uid, nobody->pw_gid);
}

std::vector<std::string> DesktopUser::Command(std::vector<std::string> argv) const {
    if (!ids_) return argv;
    // The "--" keeps setpriv from taking the program's own options as its own. setpriv then
    // replaces itself with the program, so the pid stays the same, which the destructor needs when
    // it looks for children by pid.
    std::vector<std::string> command = {"setpriv", "--reuid=" + std::to_string(ids_->first),
                                        "--regid=" + std::to_string(ids_->second), "--clear-groups", "--"};
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

// Changes the owner of the path and, for a directory, of everything below it. The first failure
// throws, since a program could later fail on a file it may not use.
void DesktopUser::Give(const fs::path& path) const {
    if (!ids_) return;
    if (chown(path.c_str(), ids_->first, ids_->second) != 0) throw std::runtime_error("cannot hand " + path.string() + " to the desktop's user");
    if (fs::is_directory(path))
        for (const auto& entry : fs::recursive_directory_iterator(path))
            if (chown(entry.path().c_str(), ids_->first, ids_->second) != 0)
                throw std::runtime_error("cannot hand " + entry.path().string() + " to the desktop's user");
}

// ---- DesktopSession ----

DesktopSession::DesktopSession(Session& display, bool inputMethod) : display_(&display), logs_(display.WorkDir()) {
    Start(inputMethod);
}

// There is no display here, so no input method is asked for; StartInputMethod would refuse.
DesktopSession::DesktopSession(const fs::path& logs) : logs_(logs) { Start(false); }

void DesktopSession::Start(bool inputMethod) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/anchorform-desktop.XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary directory");
    home_ = pattern;
    if (inputMethod) WriteInputMethodConfiguration(home_);
    // Comes after the configuration is written, so that those files change owner too, and before
    // any program starts in this home.
    user_.Give(home_);
    // The same directory serves as XDG_RUNTIME_DIR, which must be open to its owner alone.
    chmod(home_.c_str(), 0700);
    // The reader runs as the desktop's user, so it gets a copy in a place that user can reach.
    treeReader_ = Own(ACCESSIBLE_TREE_READER);

    const fs::path address = home_ / "bus-address", launcher = home_ / "launcher-pid";
    // The shell writes its pid to $1 and the bus address to $2; the "sh" after the script is
    // merely $0. As exec keeps the pid, the number written is that of at-spi-bus-launcher, which
    // the destructor stops by it.
    bus_.emplace(user_.Command({"dbus-run-session", "--", "sh", "-c",
                                "echo $$ >\"$1\" && echo \"$DBUS_SESSION_BUS_ADDRESS\" >\"$2\" && "
                                "exec /usr/libexec/at-spi-bus-launcher --launch-immediately",
                                "sh", launcher.string(), address.string()}),
                 std::map<std::string, std::string>{{"HOME", home_.string()}, {"XDG_RUNTIME_DIR", home_.string()}},
                 logs_ / "session-bus.log");
    if (!WaitUntil([&] {
            busAddress_ = ReadFile(address);
            const std::string pid = ReadFile(launcher);
            // The newline shows that echo has finished. Without this check, a partly written "12"
            // of "1234" would pass for the pid.
            if (busAddress_.ends_with('\n') && pid.ends_with('\n')) launcher_ = std::stoi(pid);
            return launcher_ > 0;
        }, kStartPatience))
        throw std::runtime_error("the session bus did not start:\n" + ReadFile(logs_ / "session-bus.log"));
    // Drops the newline waited for above; the address goes into arguments and environments from
    // here on.
    busAddress_.pop_back();
    // A program looks for the accessibility bus once, at its start.
    if (!WaitUntil([&] { return BusHasName("org.a11y.Bus"); }, kStartPatience))
        throw std::runtime_error("the accessibility bus did not start:\n" + ReadFile(logs_ / "session-bus.log"));
    if (inputMethod) StartInputMethod();
}

DesktopSession::~DesktopSession() {
    if (inputMethod_) {
        // Mozc's converter is the input method's child, and outlives it unless stopped.
        const std::vector<pid_t> helpers = ChildrenOf(inputMethod_->Pid());
        inputMethod_.reset();
        for (pid_t helper : helpers) StopForeign(helper);
    }
    // dbus-run-session ends its bus when its program ends; stopped itself first, it would
    // leave the bus behind.
    const std::vector<pid_t> bus = bus_ ? ChildrenOf(bus_->Pid()) : std::vector<pid_t>{};
    StopForeign(launcher_);
    if (bus_) bus_->WaitForExit(5s);
    bus_.reset();
    for (pid_t daemon : bus) StopForeign(daemon);
    std::error_code ignored;
    // Comes last, when the programs using the home have been stopped. The error code keeps a
    // failed removal from throwing out of the destructor.
    fs::remove_all(home_, ignored);
}

fs::path DesktopSession::Own(const fs::path& file) const {
    const fs::path copy = CopyInto(file, home_ / "bin");
    user_.Give(copy.parent_path());
    return copy;
}

bool DesktopSession::BusHasName(const std::string& name) const {
    const fs::path answer = logs_ / "name-owner.txt";
    // Removes the answer of an earlier poll, so that it cannot be taken for this one's.
    fs::remove(answer);
    // As the bus's user: it takes no other, root included.
    Process query(user_.Command({"dbus-send", "--bus=" + busAddress_, "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                   "org.freedesktop.DBus.NameHasOwner", "string:" + name}),
                  {}, answer);
    // Exit status 0 merely says that the bus replied; it also replies, with false, for a name
    // without an owner, so the text decides.
    return query.WaitForExit() == 0 && ReadFile(answer).find("boolean true") != std::string::npos;
}

void DesktopSession::StartInputMethod() {
    if (!display_) throw std::logic_error("an input method needs the session's X display");
    // Only what typing needs: the X and D-Bus front ends (XIM for Wine, D-Bus for Qt's
    // module), the classic candidate window and Mozc. Nothing that looks for a tray, a
    // Wayland compositor or a notification daemon.
    inputMethod_.emplace(user_.Command({"fcitx5", "--disable=all",
                                        "--enable=xcb,xim,dbus,dbusfrontend,classicui,keyboard,mozc"}),
                         std::map<std::string, std::string>{{"HOME", home_.string()},
                                                            {"XDG_RUNTIME_DIR", home_.string()},
                                                            {"DBUS_SESSION_BUS_ADDRESS", busAddress_}},
                         logs_ / "fcitx5.log");
    ::Display* x = display_->X();
    // An XIM server announces itself by owning the selection "@server=" plus its name, here the
    // name that XMODIFIERS gives to programs.
    const ::Atom xim = Intern(x, "@server=fcitx");
    // Both ways in must be open: the D-Bus name for Qt's module and the selection for XIM. A
    // program started earlier could find no input method.
    if (!WaitUntil([&] { return BusHasName("org.fcitx.Fcitx5") && XGetSelectionOwner(x, xim) != None; }, kStartPatience))
        throw std::runtime_error("fcitx5 did not start:\n" + ReadFile(logs_ / "fcitx5.log"));
}

std::map<std::string, std::string> DesktopSession::ProgramEnvironment() const {
    std::map<std::string, std::string> env = {{"HOME", home_.string()},
                                              {"XDG_RUNTIME_DIR", home_.string()},
                                              {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
                                              {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
    // Set only when fcitx5 runs, so that programs are not pointed to an input method that is
    // absent.
    if (inputMethod_) {
        env.emplace("QT_IM_MODULE", "fcitx");
        env.emplace("XMODIFIERS", "@im=fcitx");
    }
    return env;
}

std::optional<Box> DesktopSession::CandidateWindow() const {
    if (!display_) throw std::logic_error("the candidate window is looked for on the session's X display");
    ::Display* x = display_->X();
    for (::Window w : Children(x, DefaultRootWindow(x))) {
        XClassHint hint{};
        // Zero means the window has no class hint, so there is nothing to free.
        if (!XGetClassHint(x, w, &hint)) continue;
        // Compared before the frees below, because the strings belong to Xlib's allocation.
        const bool fcitx = hint.res_class && std::string(hint.res_class) == "fcitx";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        // The input method's own window, drawn over everything without the window manager:
        // the only one of its windows that is ever shown.
        if (fcitx) {
            const Geometry g = GeometryOf(x, w);
            if (g.Viewable) return g.Bounds;
        }
    }
    return std::nullopt;
}

bool DesktopSession::InputMethodActive() const {
    const fs::path answer = logs_ / "input-method-state.txt";
    fs::remove(answer);
    Process query(user_.Command({"fcitx5-remote"}), {{"DBUS_SESSION_BUS_ADDRESS", busAddress_}}, answer);
    // 2: active; 1: there, but off; 0: no input method.
    return query.WaitForExit() == 0 && ReadFile(answer).starts_with("2");
}

// ---- AccessibleTree ----

AccessibleTree AccessibleTree::ReadWhenReady(const DesktopSession& session, pid_t program) {
    std::optional<AccessibleTree> tree;
    WaitUntil([&] {
        tree = Read(session, program);
        return tree && tree->WithRole("push button").size() == 1;
    }, kStartPatience, 200ms);
    if (!tree) throw std::runtime_error("the program is not on the accessibility bus");
    return *tree;
}

std::optional<AccessibleTree> AccessibleTree::Read(const DesktopSession& session, pid_t program) {
    static int reads = 0;
    // The pid and the counter keep names apart between test processes and between reads, as in
    // anchorform-tree-812-1.json and anchorform-tree-812-2.json.
    const fs::path out = fs::temp_directory_path() / ("anchorform-tree-" + std::to_string(getpid()) + "-" + std::to_string(++reads) + ".json");
    // Debian's interpreter: pyatspi is Debian's package.
    Process reader(session.User().Command({"/usr/bin/python3", session.TreeReader().string(), std::to_string(program)}),
                   {{"DBUS_SESSION_BUS_ADDRESS", session.ProgramEnvironment().at("DBUS_SESSION_BUS_ADDRESS")}}, out);
    const auto status = reader.WaitForExit(40s);
    const std::string text = ReadFile(out);
    fs::remove(out);
    if (status != 0) throw std::runtime_error("the accessibility tree could not be read:\n" + text);
    // Parsing starts at the first brace, which skips any text printed ahead of the JSON.
    const nlohmann::json answer = nlohmann::json::parse(text.substr(text.find('{')));
    // A program that is not found is an ordinary answer, not an error, so that callers can poll
    // until it appears.
    if (!answer.value("found", false)) return std::nullopt;
    AccessibleTree tree;
    tree.application_ = answer.at("application");
    return tree;
}

// Walks the tree depth first, so a parent comes before its descendants in the result. The
// application node itself is not tested, and the nodes returned are copies that outlive the tree.
std::vector<nlohmann::json> AccessibleTree::WithRole(const std::string& role) const {
    std::vector<nlohmann::json> found;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        for (const nlohmann::json& child : node.at("children")) {
            if (child.value("role", "") == role) found.push_back(child);
            walk(child);
        }
    };
    walk(application_);
    return found;
}

nlohmann::json AccessibleTree::ShownWindow() const {
    std::vector<nlohmann::json> shown;
    for (const nlohmann::json& child : application_.at("children"))
        if (HasState(child, "showing")) shown.push_back(child);
    // Neither zero nor two shown windows give a clear answer, so both throw, with the whole tree
    // in the message.
    if (shown.size() != 1) throw std::runtime_error(std::to_string(shown.size()) + " windows shown: " + application_.dump(1));
    return shown.front();
}

// Describes unclear states in words instead of throwing as ShownWindow does, so SettledFocus can
// poll through them and a failed test can print them. It looks at the direct children of the shown
// window, not deeper.
std::string AccessibleTree::FocusedControl() const {
    // Points into application_, which stays unchanged during the call, to avoid copying whole
    // subtrees.
    std::vector<const nlohmann::json*> shown;
    for (const nlohmann::json& child : application_.at("children"))
        if (HasState(child, "showing")) shown.push_back(&child);
    if (shown.size() != 1) return shown.empty() ? "no window shown" : std::to_string(shown.size()) + " windows shown";
    std::vector<std::string> focused;
    for (const nlohmann::json& control : shown.front()->at("children")) {
        if (!HasState(control, "focused")) continue;
        const std::string role = control.value("role", "");
        if (role == "push button") focused.push_back("Button1");
        else if (role == "text") focused.push_back(HasState(control, "multi-line") ? "Memo1" : "Edit1");
        else focused.push_back("a " + role);
    }
    if (focused.size() == 1) return focused.front();
    if (focused.empty()) return "none focused";
    // With two controls focused this gives, for example, "2 focused: Edit1 Button1".
    std::string all = std::to_string(focused.size()) + " focused:";
    for (const std::string& one : focused) all += " " + one;
    return all;
}

// Returns as soon as the focus matches the name, otherwise what the last poll saw when the limit
// ran out. The caller has to compare the result with the name.
std::string SettledFocus(const DesktopSession& session, pid_t program, const std::string& name, Duration limit) {
    std::string seen;
    WaitUntil([&] {
        const std::optional<AccessibleTree> tree = AccessibleTree::Read(session, program);
        seen = tree ? tree->FocusedControl() : "not on the accessibility bus";
        return seen == name;
    }, limit, 100ms);
    return seen;
}

bool HasState(const nlohmann::json& accessible, const std::string& state) {
    for (const auto& s : accessible.at("states"))
        if (s == state) return true;
    return false;
}

// The value under the given key must be an array of at least four numbers, passed on in the order
// of Box's fields; a missing key or a shorter array throws.
Box BoxOf(const nlohmann::json& accessible, const char* which) {
    const auto& b = accessible.at(which);
    return {b.at(0).get<std::int32_t>(), b.at(1).get<std::int32_t>(), b.at(2).get<std::int32_t>(), b.at(3).get<std::int32_t>()};
}

}  // namespace xdriver
