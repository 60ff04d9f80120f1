#pragma once
// The entry every program on the layer runs: the product's, and the test programs' that carry
// forms of their own.

#include <functional>
#include <memory>

#include "ui/core/Platform.h"

// Starts the window system with `makePlatform` and brings up `Application` on it for the run,
// runs the deferred initialisation, sets MainFormOnTaskBar (each form's own window carries its
// taskbar button, the application's none), calls `createForms` (the first form it creates is
// the main form) and runs the main form until it is closed; the forms and then the window
// system end with the call. Returns 0 on every path.
//
// Whatever escapes once the application is up goes to its rule (TApplication::HandleException),
// which shows it in an error box, unless showing it fails too. What escapes starting the
// window system or bringing the application up is not shown, as there is nothing yet to show
// it with, and the program still returns 0.
int RunProgram(const std::function<std::unique_ptr<ui::IPlatform>()>& makePlatform,
               const std::function<void()>& createForms);
