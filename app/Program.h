#pragma once
// The entry every program on the layer runs: the product's, and the test programs' that carry
// forms of their own.

#include <functional>
#include <memory>

#include "ui/core/Platform.h"

// Brings up `Application` on `platform` for the run, runs the deferred initialisation, lets
// the main form carry the taskbar button, calls `createForms` (the first form it creates is
// the main form) and runs the main form until it is closed; the forms and then the window
// system end with the call. Returns 0 on every path.
//
// Whatever escapes once the application is up goes to its rule (TApplication::HandleException),
// which shows it in an error box, unless showing it fails too. What escapes bringing the
// application up is not shown: there is nothing yet to show it with.
int RunProgram(std::unique_ptr<ui::IPlatform> platform, const std::function<void()>& createForms);
