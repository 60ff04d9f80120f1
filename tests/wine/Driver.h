#pragma once
// Drives a Windows program from outside, as a user or an automation tool would: starts it
// as a separate process, finds its windows, reads and changes them through the window
// manager, reads inside it through a probe, and stops it. Every wait is bounded. The programs a
// test starts end with it; the driver's worker for reaching into them lives across tests
// (driver/Reach.h). Each part has a header of its own under driver/.

#include "driver/AnchorForm.h"
#include "driver/ErrorBox.h"
#include "driver/Probe.h"
#include "driver/Process.h"
#include "driver/Windows.h"
