// The density of each X11 screen as the desktop declares it to Qt programs.
#include "ScreenScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "ui/core/Types.h"

namespace ui::qt::scale {

namespace {

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A number as Qt reads one from the environment: blanks around it allowed, '.' as the decimal
// point whatever the locale.
std::optional<double> Number(std::string_view text) {
    text = Trimmed(text);
    // std::from_chars refuses a leading plus sign, so it is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "1.5x" is refused. from_chars also accepts "inf" and
    // "nan", which the last test keeps out.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Stricter than Number: "1.5" stops at the point and gives nothing, rather than 1.
std::optional<long> Integer(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The switches Qt reads as integers: on above zero, off otherwise.
struct Switch {
    const char* Name;
    bool Settings::*Field;
};
constexpr Switch Switches[] = {
    {"QT_ENABLE_HIGHDPI_SCALING", &Settings::UseBaseDpi},
    {"QT_USE_PHYSICAL_DPI", &Settings::UsePhysicalDpi},
};

// QT_SCREEN_SCALE_FACTORS: its usable entries in order.
std::vector<ScreenFactor> ReadScreenFactors(std::string_view value, std::vector<std::string>& problems) {
    std::vector<ScreenFactor> factors;
    for (;;) {
        const auto semicolon = value.find(';');
        const std::string_view entry = value.substr(0, semicolon);
        // "a;b;" ends in an empty entry, as Plasma writes the variable: nothing to say there.
        if (!Trimmed(entry).empty()) {
            // Split at the last equals sign, so a screen name may itself contain one. The name is
            // kept untrimmed.
            const auto equals = entry.rfind('=');
            const std::string_view factorText = equals == std::string_view::npos ? entry : entry.substr(equals + 1);
            const auto factor = Number(factorText);
            if (factor && *factor > 0)
                factors.push_back({equals == std::string_view::npos ? std::string() : std::string(entry.substr(0, equals)), *factor});
            else
                problems.push_back("QT_SCREEN_SCALE_FACTORS entry \"" + std::string(entry) +
                                   "\" has no positive factor; ignored, as Qt does (the entries by position after it "
                                   "move up one screen)");
        }
        if (semicolon == std::string_view::npos) return factors;
        value.remove_prefix(semicolon + 1);
    }
}

}  // namespace

Settings ReadSettings(const Environment& environment, std::vector<std::string>& problems) {
    Settings settings;
    for (const Switch& change : Switches) {
        const auto value = environment(change.Name);
        if (!value) continue;
        // An unreadable value leaves the default standing; it does not switch the setting off.
        if (const auto on = Integer(*value))
            settings.*(change.Field) = *on > 0;
        else
            problems.push_back(std::string(change.Name) + "=\"" + *value + "\" is not an integer; ignored");
    }
    if (const auto value = environment("QT_SCALE_FACTOR"); value && !value->empty()) {
        // Qt takes 0 too, and then shows no window at all; no factor at all is the kinder reading.
        if (const auto factor = Number(*value); factor && *factor > 0)
            settings.GlobalFactor = *factor;
        else
            problems.push_back("QT_SCALE_FACTOR=\"" + *value + "\" is not a positive number; ignored");
    }
    if (const auto value = environment("QT_SCREEN_SCALE_FACTORS")) settings.ScreenFactors = ReadScreenFactors(*value, problems);
    return settings;
}

ScreenFactors FactorsByName(const Settings& settings, std::span<const std::string> screensAtStart) {
    ScreenFactors factors;
    // The index counts named entries too: in "A=2;1.5" the 1.5 goes to the second screen.
    // Positions beyond the screens at start are dropped, and a later entry for the same name
    // overwrites an earlier one.
    for (std::size_t i = 0; i < settings.ScreenFactors.size(); ++i) {
        const ScreenFactor& entry = settings.ScreenFactors[i];
        if (entry.Name.empty() && i >= screensAtStart.size()) continue;
        const std::string& name = entry.Name.empty() ? screensAtStart[i] : entry.Name;
        factors.ByName[name] = entry.Factor;
        // Factors that are all 1, or that name only absent screens, leave the base density in
        // force.
        if (entry.Factor != 1 && std::find(screensAtStart.begin(), screensAtStart.end(), name) != screensAtStart.end())
            factors.ReplaceBase = true;
    }
    return factors;
}

int Density(const Settings& settings, const ScreenFactors& factors, const ScreenFacts& screen) {
    double factor = 1;
    const auto listed = factors.ByName.find(screen.Name);
    if (factors.ReplaceBase && listed != factors.ByName.end()) {
        factor = listed->second;
    } else if (settings.UseBaseDpi) {
        if (settings.UsePhysicalDpi && screen.WidthMm > 0 && screen.HeightMm > 0) {
            const double physical = (screen.WidthPx / screen.WidthMm + screen.HeightPx / screen.HeightMm) * 25.4 * 0.5;
            factor = std::round(physical) / QtBaseDpi;
        } else if (!settings.UsePhysicalDpi) {
            factor = static_cast<double>(screen.XftDpi) / QtBaseDpi;
        }
    }
    // A device pixel ratio of 1 is the design density, at which the layer's numbers are given.
    return static_cast<int>(std::lround(DesignDensity * factor * settings.GlobalFactor));
}

}  // namespace ui::qt::scale
