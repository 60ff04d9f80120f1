#pragma once
// The entry every program on the layer runs: the product's, and the test programs' that carry
// forms of their own.

#include <functional>
#include <memory>

#include "ui/core/Platform.h"

// Runs a program on the layer: `Application` on the window system `makePlatform` starts, the
// forms `createForms` makes (the first is the main form, on the taskbar), the main form until it
// is closed; all of them end with the call. Returns 0 on every path; what escapes once the
// application is up is shown in an error box (TApplication::HandleException), what escapes before is not.
int RunProgram(const std::function<std::unique_ptr<ui::IPlatform>()>& makePlatform,
               const std::function<void()>& createForms);
