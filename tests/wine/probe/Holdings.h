#pragma once
// The probe's count of what the program holds: its live blocks on the C runtime's heap, and
// the GDI objects and device contexts it has made and not yet given back.

#include <windows.h>

#include <cstdint>

#include "Protocol.h"

namespace probe {

struct HeldByProgram {
    std::int64_t HeapBlocks = 0, HeapBytes = 0;
    std::int64_t GdiObjects = 0;      // made minus deleted since counting began
    std::int64_t DeviceContexts = 0;  // got or made, minus released or deleted, likewise
};

// From here on, counts the program's own calls that make or free GDI objects and device
// contexts: its imports of them are pointed at counting wrappers. Fails, with the function's
// name in `named`, when the program imports a maker the probe cannot count (UncountedMaker),
// or when the import table cannot be written (CannotRewire, VirtualProtect).
protocol::Outcome StartCounting(char (&named)[64]);
// What the program holds now. Walks the heap under its lock, so blocks made or freed on the
// program's thread meanwhile wait until the count is done.
HeldByProgram HeldNow();

}  // namespace probe
