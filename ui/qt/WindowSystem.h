#pragma once
// Which window system the Qt application starts on, and why it cannot reach any: Qt ends the
// process, with a message about reinstalling it, when none of those it is to try answers.

#include <QByteArray>
#include <QByteArrayList>

#include <optional>
#include <string>

namespace ui::qt {

// Made before the application: while it lives, QT_QPA_PLATFORM names the user's window systems
// (or ours) and, where this knows each, one more that always starts, so that Qt starts whether or
// not a display answers; afterwards the variable is the user's or ours again.
class WindowSystems {
public:
    WindowSystems();
    ~WindowSystems();
    WindowSystems(const WindowSystems&) = delete;
    WindowSystems& operator=(const WindowSystems&) = delete;

    // Once the application is made: nothing when it runs on one of the window systems tried,
    // otherwise why none could be reached, naming each display tried.
    std::optional<std::string> Unreached();

private:
    QByteArray chosen_;          // the value without the one that always starts
    QByteArrayList tried_;       // each entry's plugin
    bool lastResort_ = false;    // whether the one that always starts was added
};

}  // namespace ui::qt
