// Counting what the program makes, not what the process's memory has grown to: under Wine the
// process's memory also holds the window system's own allocations (the surfaces behind a
// window follow its size), which would hide or fake a leak of the program's.
//
// Heap: the program allocates through the C runtime (msvcrt), whose heap is its own, apart
// from the process heap that the system's libraries use; its live blocks are walked.
// GDI: Wine keeps no per-process count of GDI objects, so the probe counts the program's own
// calls: it points the program's import table entries for the functions that make and free
// them at wrappers that count and call on.
#include "Holdings.h"

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

namespace probe {

namespace {

std::atomic<std::int64_t> gdiObjects{0}, deviceContexts{0};

enum class Effect { MakesGdiObject, FreesGdiObject, MakesDc, FreesDc };

// What each import that is counted does, the original it calls on, and its wrapper.
struct Counted {
    const char* Name;
    Effect What;
    FARPROC Original;
    FARPROC Wrapper;
};

template <class F>
F Original(FARPROC p) {
    // Through the one function pointer type every other converts to without complaint.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

template <std::size_t Slot, class F>
struct Wrap;

Counted* Table();

template <std::size_t Slot, class R, class... A>
struct Wrap<Slot, R (*)(A...)> {
    static R Call(A... args) {
        const Counted& entry = Table()[Slot];
        const R result = Original<R (*)(A...)>(entry.Original)(args...);
        if (result) {
            switch (entry.What) {
            case Effect::MakesGdiObject: ++gdiObjects; break;
            case Effect::FreesGdiObject: --gdiObjects; break;
            case Effect::MakesDc: ++deviceContexts; break;
            case Effect::FreesDc: --deviceContexts; break;
            }
        }
        return result;
    }
};

template <std::size_t Slot, class F>
FARPROC WrapperOf(F) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&Wrap<Slot, F>::Call));
}

Counted* Table() {
    static Counted table[] = {
        {"CreateFontW", Effect::MakesGdiObject, nullptr, WrapperOf<0>(&CreateFontW)},
        {"CreateFontIndirectW", Effect::MakesGdiObject, nullptr, WrapperOf<1>(&CreateFontIndirectW)},
        {"CreateSolidBrush", Effect::MakesGdiObject, nullptr, WrapperOf<2>(&CreateSolidBrush)},
        {"CreateBrushIndirect", Effect::MakesGdiObject, nullptr, WrapperOf<3>(&CreateBrushIndirect)},
        {"CreatePen", Effect::MakesGdiObject, nullptr, WrapperOf<4>(&CreatePen)},
        {"CreateCompatibleBitmap", Effect::MakesGdiObject, nullptr, WrapperOf<5>(&CreateCompatibleBitmap)},
        {"CreateBitmap", Effect::MakesGdiObject, nullptr, WrapperOf<6>(&CreateBitmap)},
        {"CreateDIBSection", Effect::MakesGdiObject, nullptr, WrapperOf<7>(&CreateDIBSection)},
        {"CreateRectRgn", Effect::MakesGdiObject, nullptr, WrapperOf<8>(&CreateRectRgn)},
        {"DeleteObject", Effect::FreesGdiObject, nullptr, WrapperOf<9>(&DeleteObject)},
        {"CreateCompatibleDC", Effect::MakesDc, nullptr, WrapperOf<10>(&CreateCompatibleDC)},
        {"DeleteDC", Effect::FreesDc, nullptr, WrapperOf<11>(&DeleteDC)},
        {"GetDC", Effect::MakesDc, nullptr, WrapperOf<12>(&GetDC)},
        {"GetWindowDC", Effect::MakesDc, nullptr, WrapperOf<13>(&GetWindowDC)},
        {"GetDCEx", Effect::MakesDc, nullptr, WrapperOf<14>(&GetDCEx)},
        {"ReleaseDC", Effect::FreesDc, nullptr, WrapperOf<15>(&ReleaseDC)},
    };
    return table;
}
constexpr std::size_t kCounted = 16;

Counted* Find(std::string_view name) {
    for (std::size_t i = 0; i < kCounted; ++i)
        if (name == Table()[i].Name) return &Table()[i];
    return nullptr;
}

// A GDI function that makes something the program must give back.
bool MakesSomething(std::string_view dll, std::string_view name) {
    return CompareStringOrdinal(std::wstring(dll.begin(), dll.end()).c_str(), -1, L"gdi32.dll", -1, TRUE) == CSTR_EQUAL &&
           (name.starts_with("Create") || name.starts_with("ExtCreate"));
}

template <class T>
T* At(BYTE* base, DWORD rva) {
    return reinterpret_cast<T*>(base + rva);
}

}  // namespace

bool StartCounting(char (&unknown)[64]) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = At<IMAGE_NT_HEADERS>(base, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* dll = At<IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress); dll->Name; ++dll) {
        const char* dllName = At<char>(base, dll->Name);
        auto* names = At<IMAGE_THUNK_DATA>(base, dll->OriginalFirstThunk);
        auto* slots = At<IMAGE_THUNK_DATA>(base, dll->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const std::string_view name = At<IMAGE_IMPORT_BY_NAME>(base, static_cast<DWORD>(names->u1.AddressOfData))->Name;
            Counted* counted = Find(name);
            if (!counted) {
                if (!MakesSomething(dllName, name)) continue;
                std::snprintf(unknown, sizeof unknown, "%.*s", static_cast<int>(name.size()), name.data());
                return false;
            }
            if (reinterpret_cast<FARPROC>(slots->u1.Function) == counted->Wrapper) continue;  // counting already
            counted->Original = reinterpret_cast<FARPROC>(slots->u1.Function);
            DWORD protection = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection)) return false;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(counted->Wrapper);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
        }
    }
    return true;
}

HeldByProgram HeldNow() {
    HeldByProgram held;
    held.GdiObjects = gdiObjects;
    held.DeviceContexts = deviceContexts;
    const auto heap = reinterpret_cast<HANDLE>(_get_heap_handle());
    if (!HeapLock(heap)) return held;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
            ++held.HeapBlocks;
            held.HeapBytes += static_cast<std::int64_t>(entry.cbData);
        }
    }
    HeapUnlock(heap);
    return held;
}

}  // namespace probe
