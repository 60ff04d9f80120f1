#pragma once
// Which window system the Qt application starts on, and whether it can reach it: Qt ends the
// process, with a message about reinstalling it, when none of those it is to try answers.

#include <optional>
#include <string>

namespace ui::qt {

// Sets the window systems Qt is to try (QT_QPA_PLATFORM) where the user has not, then tries
// each as Qt would connect to it. Nothing when one answers, or when Qt is to try one this
// does not know; otherwise why none can be reached, naming each display tried.
std::optional<std::string> ChooseWindowSystem();

}  // namespace ui::qt
