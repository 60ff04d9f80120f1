#pragma once
// The density of each screen on X11 as the desktop declares it to Qt programs, worked out the
// way Qt 6 works out a window's device pixel ratio there, so that the window has the physical
// size a plain Qt program shows on the same screen. The layer then draws in those device
// pixels itself; Qt's own scaling stays off. Plain C++: no Qt here, so it is tested natively.
//
// What Qt 6.4 does on X11, as measured (and what this follows):
// - The base is Xft.dpi / 96 (96 when unset), or with QT_USE_PHYSICAL_DPI the screen's
//   physical density, rounded to whole dots per inch, / 96. QT_ENABLE_HIGHDPI_SCALING=0 (or
//   any integer below 1) drops the base, but not the explicit factors below.
// - QT_SCREEN_SCALE_FACTORS, entries separated by ';': "name=factor" for the screen of that
//   name, or a bare factor for the screen at that position in the list of screens at start.
//   A listed factor replaces the base for its screen, but only once some listed factor that
//   found its screen differs from 1. An entry whose factor is not a positive number is
//   dropped, and the bare entries after it move up one position.
// - QT_SCALE_FACTOR multiplies whatever the screen has.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/core/Types.h"

namespace ui::qt::scale {

struct ScreenFactor {
    std::string Name;  // empty: by position
    double Factor = 1;
    friend bool operator==(const ScreenFactor&, const ScreenFactor&) = default;
};

// What the desktop declared in the environment, read once at start.
struct Settings {
    bool UseBaseDpi = true;       // QT_ENABLE_HIGHDPI_SCALING not switched off
    bool UsePhysicalDpi = false;  // QT_USE_PHYSICAL_DPI
    double GlobalFactor = 1;      // QT_SCALE_FACTOR
    std::vector<ScreenFactor> ScreenFactors;  // QT_SCREEN_SCALE_FACTORS, usable entries in order
    friend bool operator==(const Settings&, const Settings&) = default;
};

// The names of the variables above: the binding hides them from Qt while it starts.
inline constexpr const char* Variables[] = {"QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI", "QT_SCALE_FACTOR",
                                             "QT_SCREEN_SCALE_FACTORS"};

// A variable's value, or nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;

// Reads the variables. What Qt would drop without a word is dropped here too, and each such
// thing is named in `problems`, for the user to see.
Settings ReadSettings(const Environment& environment, std::vector<std::string>& problems);

// The factor each screen gets, by its name: the entries by position are bound to the screens
// listed at start, as Qt binds them once.
struct ScreenFactors {
    std::map<std::string, double> ByName;
    // Whether they replace the base: only once one that found its screen at start differs
    // from 1 (a desktop that lists 1 everywhere leaves Xft.dpi in charge).
    bool ReplaceBase = false;
    friend bool operator==(const ScreenFactors&, const ScreenFactors&) = default;
};
ScreenFactors FactorsByName(const Settings& settings, std::span<const std::string> screensAtStart);

// The density Qt's device pixel ratio on X11 is a fraction of: its base when Xft.dpi is unset.
inline constexpr int QtBaseDpi = 96;

struct ScreenFacts {
    std::string Name;
    int XftDpi = QtBaseDpi;  // Xft.dpi, or Qt's base when it is unset
    int WidthPx = 0, HeightPx = 0;
    double WidthMm = 0, HeightMm = 0;
};

// The screen's density in pixels per inch, rounded to a whole number.
int Density(const Settings& settings, const ScreenFactors& factors, const ScreenFacts& screen);

}  // namespace ui::qt::scale
