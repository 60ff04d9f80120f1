#pragma once

#include <memory>

#include "ui/core/Platform.h"

// The program: brings up the application on `platform`, creates the main form and runs it.
// Returns 0 on every path; whatever escapes is shown in an error box.
int RunProgram(std::unique_ptr<ui::IPlatform> platform);
