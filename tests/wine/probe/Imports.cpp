// Walking and rewriting the executable's import table.
#include "Imports.h"

#include <string>

namespace probe {

namespace {

// Addresses in the headers are offsets from where the image is loaded, so this holds for a mapped
// module, not for the file's bytes on disk.
template <class T>
T* At(BYTE* base, DWORD rva) {
    return reinterpret_cast<T*>(base + rva);
}

}  // namespace

bool ForEachImport(const std::function<bool(const ImportSlot&)>& visit) {
    // Null asks for the executable, not the module this code is in, so only the executable's own
    // imports are visited.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = At<IMAGE_NT_HEADERS>(base, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* dll = At<IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress); dll->Name; ++dll) {
        const std::string_view dllName = At<char>(base, dll->Name);
        // Two parallel arrays: entry i of the first names the function whose address the loader
        // put in entry i of the second. Redirect changes only the second, so names can still be
        // read on a later walk.
        auto* names = At<IMAGE_THUNK_DATA>(base, dll->OriginalFirstThunk);
        auto* slots = At<IMAGE_THUNK_DATA>(base, dll->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal has no name to read; the loop header still moves both arrays
            // on.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const std::string_view name = At<IMAGE_IMPORT_BY_NAME>(base, static_cast<DWORD>(names->u1.AddressOfData))->Name;
            if (!visit({dllName, name, reinterpret_cast<FARPROC*>(&slots->u1.Function)})) return false;
        }
    }
    return true;
}

bool Redirect(FARPROC* slot, FARPROC target) {
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) return false;
    *slot = target;
    // VirtualProtect fails without somewhere to put the old protection, so the variable is used
    // again.
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return true;
}

bool SameDll(std::string_view name, const wchar_t* wanted) {
    const std::wstring wide(name.begin(), name.end());
    return CompareStringOrdinal(wide.c_str(), -1, wanted, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace probe
