// Which window system the Qt application starts on, and why it cannot reach any.
#include "WindowSystem.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QtGlobal>

#include <mutex>
#include <vector>

namespace ui::qt {

namespace {

// Each window system's own client library is loaded by name, as Qt's plugin for it is: where
// it is missing, Qt cannot reach that window system either, and the program does not need it
// to start on the other.
template <class F>
F Resolve(QLibrary& library, const char* name) {
    return reinterpret_cast<F>(library.resolve(name));
}

std::string X11Problem() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return "DISPLAY is not set";
    QLibrary xcb(QStringLiteral("xcb"), 1);
    const auto connect = Resolve<void* (*)(const char*, int*)>(xcb, "xcb_connect");
    const auto hasError = Resolve<int (*)(void*)>(xcb, "xcb_connection_has_error");
    const auto disconnect = Resolve<void (*)(void*)>(xcb, "xcb_disconnect");
    const std::string name = "the X display " + display.toStdString();
    if (!connect || !hasError || !disconnect) return name + " cannot be reached without libxcb";
    // A connection that failed is still one to free.
    void* connection = connect(display.constData(), nullptr);
    const bool failed = hasError(connection) != 0;
    disconnect(connection);
    return failed ? name + " does not answer" : std::string();
}

std::string WaylandProblem() {
    // A socket the compositor handed down is the first connection's to take: it is Qt's.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return {};
    const QByteArray display = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? QByteArray("wayland-0") : qgetenv("WAYLAND_DISPLAY");
    QLibrary wayland(QStringLiteral("wayland-client"), 0);
    const auto connect = Resolve<void* (*)(const char*)>(wayland, "wl_display_connect");
    const auto disconnect = Resolve<void (*)(void*)>(wayland, "wl_display_disconnect");
    const std::string name = "the Wayland display " + display.toStdString();
    if (!connect || !disconnect) return name + " cannot be reached without libwayland-client";
    // As Qt connects: WAYLAND_DISPLAY, or its default, in XDG_RUNTIME_DIR.
    void* connection = connect(nullptr);
    if (!connection) return name + " does not answer";
    disconnect(connection);
    return {};
}

// Qt's platform that needs no display: it stands last, so that Qt, having reached none of the
// others, starts on it instead of ending the process.
constexpr char LastResort[] = "minimal";

// What Qt says while it starts, held until it is known whether it reached a display: Qt's
// warnings about each display it could not reach say less than the one line naming them all.
// Qt's own threads start meanwhile, and may say something too.
struct Held {
    QtMsgType Type;
    QString Text;
};
std::mutex holding;
std::vector<Held> held;
QtMessageHandler passOn = nullptr;

// Gives Qt's messages back to the handler there was, and what was held to it unless `drop`.
void PassOn(bool drop) {
    qInstallMessageHandler(passOn);
    std::vector<Held> messages;
    {
        const std::lock_guard lock(holding);
        messages.swap(held);
    }
    if (!drop)
        for (const Held& message : messages) qt_message_output(message.Type, QMessageLogContext(), message.Text);
}

void Hold(QtMsgType type, const QMessageLogContext&, const QString& text) {
    {
        const std::lock_guard lock(holding);
        held.push_back({type, text});
    }
    // A fatal message ends the process as soon as its handler returns: said at once, with
    // what led to it.
    if (type == QtFatalMsg) PassOn(false);
}

}  // namespace

WindowSystems::WindowSystems() {
    // Natively on Wayland where the desktop offers it, so that the window follows the scale of
    // the output it is on (through XWayland it would be drawn at one scale and stretched on
    // the others); X11 otherwise, and as the fallback where Qt has no Wayland plugin.
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    chosen_ = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? QByteArray(wayland ? (x11 ? "wayland;xcb" : "wayland") : "xcb")
                                                              : qgetenv("QT_QPA_PLATFORM");
    // Qt tries them in the order given, each entry a plugin's name and its options. Whether a
    // display answers is asked only when Qt has reached none: Qt connects to it anyway, and a
    // connection of our own first would cost every start.
    for (const QByteArray& entry : chosen_.split(';')) {
        const QByteArray plugin = entry.split(':').constFirst();
        if (plugin != "xcb" && !plugin.startsWith("wayland")) {
            qputenv("QT_QPA_PLATFORM", chosen_);
            return;  // not ours to judge: Qt tries it
        }
        tried_.push_back(plugin);
    }
    lastResort_ = true;
    qputenv("QT_QPA_PLATFORM", chosen_ + ';' + LastResort);
    passOn = qInstallMessageHandler(Hold);
}

WindowSystems::~WindowSystems() {
    qputenv("QT_QPA_PLATFORM", chosen_);
    if (lastResort_) PassOn(true);
}

std::optional<std::string> WindowSystems::Unreached() {
    if (!lastResort_) return std::nullopt;
    // Said on the way to a display that answers, it is the user's to see, as before.
    const bool unreached = QGuiApplication::platformName() == QLatin1String(LastResort);
    PassOn(unreached);
    if (!unreached) return std::nullopt;
    std::string problems;
    for (const QByteArray& plugin : tried_) {
        std::string problem = plugin == "xcb" ? X11Problem() : WaylandProblem();
        // A display that answers now did not while Qt tried it, or Qt's plugin for it failed.
        if (problem.empty()) problem = "Qt did not start on " + plugin.toStdString();
        problems += (problems.empty() ? "" : "; ") + problem;
    }
    return "Cannot open the display: " + problems;
}

}  // namespace ui::qt
