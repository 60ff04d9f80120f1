#pragma once
// A program's modal error box, read as a user sees it and answered as a user would.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "Process.h"

namespace driver {

struct ErrorBox {
    HWND Window = nullptr;
    std::wstring Caption;
    std::wstring Text;
    std::vector<HWND> Buttons;
    bool HasErrorIcon = false;
};
// The modal message box of the process, once it is shown.
std::optional<ErrorBox> WaitForErrorBox(const Process& process, Duration limit = kPatience);
// Presses the box's OK button, as a click would.
void PressOk(const ErrorBox& box);

}  // namespace driver
