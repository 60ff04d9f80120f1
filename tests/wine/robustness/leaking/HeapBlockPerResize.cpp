// Linked into a copy of the Windows program: one small block of the C runtime's heap leaked
// each time the form's window is resized.
#include "FormHook.h"
#include "shared/Hoard.h"

namespace {

void Leak(HWND) { hoard::OneMoreBlock(); }

const leaking::FormHook<leaking::When::Before, WM_SIZE, Leak> hook;

}  // namespace
