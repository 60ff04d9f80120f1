// Linked into a copy of the Windows program: one child window of the form leaked each time
// the form has taken a change of density.
#include "FormHook.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

// A child is destroyed with its parent: but only then.
void Leak(HWND form) { static_cast<void>(CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, form, nullptr, nullptr, nullptr)); }

const leaking::FormHook<leaking::When::After, WM_DPICHANGED, Leak> hook;

}  // namespace
