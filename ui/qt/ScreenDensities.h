#pragma once
// The density of each screen the Qt binding lays out for. On X11 as the desktop declares it to
// Qt programs (ScreenScale.h), read from the environment once, before Qt starts; elsewhere
// (Wayland, where Qt scales) the screen's logical density.

#include <QByteArray>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScreenScale.h"

class QScreen;

namespace ui::qt {

class ScreenDensities {
public:
    // Before Qt starts: reads the desktop's variables, then hides them from Qt, whose own
    // scaling must stay off.
    ScreenDensities();
    // Once Qt runs: gives the desktop's variables back as they were, and binds the factors
    // given by position to the screens there are now.
    void Started();

    bool PerScreen() const { return perScreen_; }
    int Density(const QScreen& screen) const;

private:
    scale::Settings settings_;
    scale::ScreenFactors factors_;
    std::vector<std::pair<std::string, std::optional<QByteArray>>> hidden_;
    bool perScreen_ = false;
};

}  // namespace ui::qt
