#pragma once
// The program's import table, as the probe rewires it: each function the executable imports
// by name has a slot its calls go through, and pointing the slot elsewhere redirects them.

#include <windows.h>

#include <functional>
#include <string_view>

namespace probe {

struct ImportSlot {
    std::string_view Dll;       // as the executable names it, e.g. "USER32.dll"
    std::string_view Function;
    FARPROC* Slot;              // where its calls go through
};

// Every function the executable imports by name, in the table's order; stops early when
// `visit` returns false. Returns whether the walk went to the end.
bool ForEachImport(const std::function<bool(const ImportSlot&)>& visit);
// Points a slot at `target`; false, naming nothing, if the page cannot be written.
bool Redirect(FARPROC* slot, FARPROC target);

template <class F>
FARPROC AsProc(F function) {
    // Through the one function pointer type every other converts to without complaint.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

template <class F>
F AsFunction(FARPROC p) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

// Whether a DLL's name, as an import table or a module gives it, is `wanted` (any case).
bool SameDll(std::string_view name, const wchar_t* wanted);

}  // namespace probe
