// Linked into a copy of the Windows program: one brush leaked each time the form's window is
// resized.
#include "FormHook.h"

namespace {

void Leak(HWND) { static_cast<void>(CreateSolidBrush(RGB(1, 2, 3))); }

const leaking::FormHook<leaking::When::Before, WM_SIZE, Leak> hook;

}  // namespace
