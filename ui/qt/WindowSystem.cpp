// Which window system the Qt application starts on, and whether it can reach it.
#include "WindowSystem.h"

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QtGlobal>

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

}  // namespace

std::optional<std::string> ChooseWindowSystem() {
    // Natively on Wayland where the desktop offers it, so that the window follows the scale of
    // the output it is on (through XWayland it would be drawn at one scale and stretched on
    // the others); X11 otherwise, and as the fallback where Qt has no Wayland plugin.
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", wayland ? (x11 ? "wayland;xcb" : "wayland") : "xcb");

    // Qt tries them in the order given, each entry a plugin's name and its options.
    std::string problems;
    for (const QByteArray& entry : qgetenv("QT_QPA_PLATFORM").split(';')) {
        const QByteArray plugin = entry.split(':').constFirst();
        std::string problem;
        if (plugin == "xcb")
            problem = X11Problem();
        else if (plugin.startsWith("wayland"))
            problem = WaylandProblem();
        else
            return std::nullopt;  // not ours to judge: Qt tries it
        if (problem.empty()) return std::nullopt;
        problems += (problems.empty() ? "" : "; ") + problem;
    }
    return "Cannot open the display: " + problems;
}

}  // namespace ui::qt
