#pragma once
// Drives the Linux program from outside, as a user and a window manager would: a private X
// display with a real window manager (and, when asked, a settings daemon), the program as a
// separate process, its windows read and changed through the X server, real key presses.
// Every wait is bounded; every process started here is stopped by its pid by the object
// that started it, at the end of the test at the latest. Each part has a header of its own
// under driver/.

#include "driver/AnchorForm.h"
#include "driver/Holdings.h"
#include "driver/Process.h"
#include "driver/Session.h"
#include "driver/Windows.h"
