// The density of each screen the Qt binding lays out for: the desktop's declarations on X11,
// read before Qt starts and hidden from it; the screen's logical density elsewhere.
#include "ScreenDensities.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <iterator>

namespace ui::qt {

// Why Qt's own scaling is off on X11 and on on Wayland: docs/architecture.md, "Density on each
// window system".
ScreenDensities::ScreenDensities() {
    std::vector<std::string> problems;
    settings_ = scale::ReadSettings(
        [](const char* name) -> std::optional<std::string> {
            if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
            return qgetenv(name).toStdString();
        },
        problems);
    // Qt passes over these without a word; the user who wrote them would rather know.
    for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    std::vector<const char*> names(std::begin(scale::Variables), std::end(scale::Variables));
    // Qt 6 no longer reads these two, but an older Qt's habits should not creep in either.
    names.insert(names.end(), {"QT_AUTO_SCREEN_SCALE_FACTOR", "QT_DEVICE_PIXEL_RATIO"});
    for (const char* name : names) {
        hidden_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

void ScreenDensities::Started() {
    // Qt has read its scaling variables once, at its start; whatever this program started
    // would see the desktop's.
    for (const auto& [name, value] : hidden_)
        if (value)
            qputenv(name.c_str(), *value);
        else
            qunsetenv(name.c_str());
    perScreen_ = QGuiApplication::platformName() == QLatin1String("xcb");
    std::vector<std::string> names;
    for (const QScreen* screen : QGuiApplication::screens()) names.push_back(screen->name().toStdString());
    factors_ = scale::FactorsByName(settings_, names);
}

int ScreenDensities::Density(const QScreen& screen) const {
    // With Qt's scaling off, a screen's logical density is the desktop's base: Xft.dpi, or 96.
    const int base = qRound(screen.logicalDotsPerInch());
    if (!perScreen_) return base;
    const QRect pixels = screen.geometry();
    const QSizeF millimetres = screen.physicalSize();
    return scale::Density(settings_, factors_,
                                {screen.name().toStdString(), base, pixels.width(), pixels.height(), millimetres.width(),
                                 millimetres.height()});
}

}  // namespace ui::qt
