#pragma once
// A program that leaks on purpose, one kind of thing at a time, so that the leak checks can
// show that they catch what they are meant to catch. Only the tests build it, by defining
// ANCHORFORM_LEAK_ON_PURPOSE as one of the kinds below; everywhere else `kLeakOnPurpose` is
// `Nothing`, and every `if constexpr` on it compiles to nothing.

#include <array>
#include <memory>
#include <vector>

namespace ui {

enum class LeakOnPurpose {
    Nothing,
    HeapBlockPerResize,        // a small block of the C++ heap, every time the window is resized
    GdiObjectPerResize,        // a brush (Win32), every time the window is resized
    WindowPerDensityChange,    // a child window or widget, every time the density changes
};

#ifdef ANCHORFORM_LEAK_ON_PURPOSE
inline constexpr LeakOnPurpose kLeakOnPurpose = LeakOnPurpose::ANCHORFORM_LEAK_ON_PURPOSE;
#else
inline constexpr LeakOnPurpose kLeakOnPurpose = LeakOnPurpose::Nothing;
#endif

// One more small block held to the end: a container that only grows is how such a leak
// usually looks.
inline void LeakHeapBlock() {
    static std::vector<std::unique_ptr<std::array<char, 16>>> hoard;
    hoard.push_back(std::make_unique<std::array<char, 16>>());
}

}  // namespace ui
