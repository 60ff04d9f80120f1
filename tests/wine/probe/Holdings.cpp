// What the program holds, as the probe counts it (StartCounting, Holdings): what the program
// makes, not what the process's memory has grown to, which under Wine holds the window system's
// allocations too. Heap: the C runtime's (msvcrt), apart from the process heap the system's
// libraries use. GDI: Wine keeps no per-process count, so the program's own calls are counted.
#include <windows.h>

#include <malloc.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Imports.h"
#include "Protocol.h"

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

// A row of the table below: a function of type F, named, and what it does.
template <class F>
struct Row {
    const char* Name;
    Effect What;
};
#define COUNTED(function, effect) Row<decltype(&function)>{#function, Effect::effect}
const auto kRows = std::tuple{
    COUNTED(CreateFontW, MakesGdiObject),      COUNTED(CreateFontIndirectW, MakesGdiObject),
    COUNTED(CreateSolidBrush, MakesGdiObject), COUNTED(CreateBrushIndirect, MakesGdiObject),
    COUNTED(CreatePen, MakesGdiObject),        COUNTED(CreateCompatibleBitmap, MakesGdiObject),
    COUNTED(CreateBitmap, MakesGdiObject),     COUNTED(CreateDIBSection, MakesGdiObject),
    COUNTED(CreateRectRgn, MakesGdiObject),    COUNTED(DeleteObject, FreesGdiObject),
    COUNTED(CreateCompatibleDC, MakesDc),      COUNTED(DeleteDC, FreesDc),
    COUNTED(GetDC, MakesDc),                   COUNTED(GetWindowDC, MakesDc),
    COUNTED(GetDCEx, MakesDc),                 COUNTED(ReleaseDC, FreesDc),
};
#undef COUNTED
template <class F>
F FunctionType(Row<F>);  // for decltype only
constexpr std::size_t kCounted = std::tuple_size_v<std::remove_const_t<decltype(kRows)>>;

std::array<Counted, kCounted>& Table();

template <std::size_t Slot, class F>
struct Wrap;

template <std::size_t Slot, class R, class... A>
struct Wrap<Slot, R (*)(A...)> {
    static R Call(A... args) {
        const Counted& entry = Table()[Slot];
        const R result = AsFunction<R (*)(A...)>(entry.Original)(args...);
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

// Each row's wrapper is made from the row's own place in the table, so that a row put in
// anywhere still calls its own original.
template <std::size_t... Slot>
std::array<Counted, kCounted> MakeTable(std::index_sequence<Slot...>) {
    return {Counted{std::get<Slot>(kRows).Name, std::get<Slot>(kRows).What, nullptr,
                    AsProc(&Wrap<Slot, decltype(FunctionType(std::get<Slot>(kRows)))>::Call)}...};
}

std::array<Counted, kCounted>& Table() {
    static std::array<Counted, kCounted> table = MakeTable(std::make_index_sequence<kCounted>());
    return table;
}

Counted* Find(std::string_view name) {
    for (Counted& counted : Table())
        if (name == counted.Name) return &counted;
    return nullptr;
}

// A GDI function that makes something the program must give back.
bool MakesSomething(std::string_view dll, std::string_view name) {
    return SameDll(dll, L"gdi32.dll") && (name.starts_with("Create") || name.starts_with("ExtCreate"));
}

void Write(protocol::Name& out, std::string_view what) {
    std::snprintf(out, sizeof out, "%.*s", static_cast<int>(what.size()), what.data());
}

}  // namespace

}  // namespace probe

namespace protocol {

Outcome StartCounting::Handle(const Question&, StartCounting&, Name& named) {
    using namespace probe;
    Outcome outcome = Outcome::Answered;
    ForEachImport([&](const ImportSlot& import) {
        Counted* counted = Find(import.Function);
        if (!counted) {
            if (!MakesSomething(import.Dll, import.Function)) return true;
            Write(named, import.Function);
            outcome = Outcome::UncountedMaker;
            return false;
        }
        if (*import.Slot == counted->Wrapper) return true;  // counting already
        counted->Original = *import.Slot;
        if (Redirect(import.Slot, counted->Wrapper)) return true;
        outcome = Outcome::CannotRewire;
        return false;
    });
    return outcome;
}

Outcome Holdings::Handle(const Question&, Holdings& held, Name&) {
    held.GdiObjects = probe::gdiObjects;
    held.DeviceContexts = probe::deviceContexts;
    const auto heap = reinterpret_cast<HANDLE>(_get_heap_handle());
    if (!HeapLock(heap)) return Outcome::Answered;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
            ++held.HeapBlocks;
            held.HeapBytes += static_cast<std::int64_t>(entry.cbData);
        }
    }
    HeapUnlock(heap);
    return Outcome::Answered;
}

}  // namespace protocol
