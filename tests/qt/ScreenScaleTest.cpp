// The density of each X11 screen as the desktop declares it to Qt programs. Every row of
// the densities below was first measured with a plain Qt 6.4 program on Xvfb with the two
// RandR monitors LEFT and RIGHT (1280 x 1000 pixels, 339 x 265 mm each): its window's size
// in device pixels against its size in Qt's pixels.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/qt/ScreenScale.h"

using namespace ui::qt::scale;

namespace {

// One environment to try and the density expected on each screen. Both screens share the row's
// XftDpi, so a difference between LeftPpi and RightPpi can come only from the factors in Env.
struct DensityRow {
    const char* Name;
    std::map<std::string, std::string> Env;
    int XftDpi;
    int LeftPpi, RightPpi;
};

// The order matters: a factor given without a name goes to the screen at the same position here,
// so "2;1" means 2 for LEFT and 1 for RIGHT.
const std::vector<std::string> kScreens{"LEFT", "RIGHT"};

ScreenFacts Screen(const std::string& name, int xftDpi) { return {name, xftDpi, 1280, 1000, 339, 265}; }

// Feeds the settings from a map instead of the process's environment, so a variable set on the
// machine running the test cannot change a row's result.
Settings Read(const std::map<std::string, std::string>& env, std::vector<std::string>& problems) {
    return ReadSettings(
        [&](const char* name) -> std::optional<std::string> {
            // A variable missing from the map is reported as unset, which is not the same answer
            // as set to an empty string.
            if (const auto found = env.find(name); found != env.end()) return found->second;
            return std::nullopt;
        },
        problems);
}

}  // namespace

TEST(ScreenDensity, AsAPlainQtProgramShowsItOnEachScreen) {
    // The expected numbers follow from 96 times the factors. With Xft.dpi 192 and RIGHT=1.5, RIGHT
    // is 96 * 1.5 = 144, not 192 * 1.5 = 288, since a listed factor takes the place of Xft.dpi.
    // QT_SCALE_FACTOR multiplies whichever applies: 96 * 2 * 1.5 = 288 with RIGHT=2, and 144 * 1.5
    // = 216 on Xft.dpi alone.
    const DensityRow rows[] = {
        {"nothing set", {}, 96, 96, 96},
        {"Xft.dpi alone, on every screen", {}, 192, 192, 192},
        {"Xft.dpi at 150 %", {}, 144, 144, 144},
        {"factors by name", {{"QT_SCREEN_SCALE_FACTORS", "LEFT=1;RIGHT=2"}}, 96, 96, 192},
        {"factors by position", {{"QT_SCREEN_SCALE_FACTORS", "1;2"}}, 96, 96, 192},
        {"by position, the other way", {{"QT_SCREEN_SCALE_FACTORS", "2;1"}}, 96, 192, 96},
        {"as Plasma writes it, with a last ';'", {{"QT_SCREEN_SCALE_FACTORS", "LEFT=1.25;RIGHT=1.75;"}}, 96, 120, 168},
        {"a listed factor replaces Xft.dpi", {{"QT_SCREEN_SCALE_FACTORS", "LEFT=1;RIGHT=1.5"}}, 192, 96, 144},
        {"a screen left out keeps Xft.dpi", {{"QT_SCREEN_SCALE_FACTORS", "RIGHT=2"}}, 144, 144, 192},
        {"factors of 1 everywhere leave Xft.dpi in charge", {{"QT_SCREEN_SCALE_FACTORS", "LEFT=1;RIGHT=1"}}, 144, 144, 144},
        {"a factor for no such screen counts for nothing", {{"QT_SCREEN_SCALE_FACTORS", "LEFT=1;NOSUCH=2"}}, 144, 144, 144},
        {"the global factor multiplies", {{"QT_SCALE_FACTOR", "1.5"}, {"QT_SCREEN_SCALE_FACTORS", "LEFT=1;RIGHT=2"}}, 96, 144, 288},
        {"the global factor on Xft.dpi", {{"QT_SCALE_FACTOR", "1.5"}}, 144, 216, 216},
        {"scaling off drops Xft.dpi", {{"QT_ENABLE_HIGHDPI_SCALING", "0"}}, 192, 96, 96},
        {"scaling off keeps the listed factors",
         {{"QT_ENABLE_HIGHDPI_SCALING", "0"}, {"QT_SCREEN_SCALE_FACTORS", "LEFT=1;RIGHT=2"}}, 192, 96, 192},
        {"scaling off keeps the global factor", {{"QT_ENABLE_HIGHDPI_SCALING", "0"}, {"QT_SCALE_FACTOR", "1.5"}}, 192, 144, 144},
        {"physical density instead of Xft.dpi (95.9 rounds to 96)", {{"QT_USE_PHYSICAL_DPI", "1"}}, 192, 96, 96},
        {"blanks around the numbers", {{"QT_SCALE_FACTOR", " 1.5 "}}, 96, 144, 144},
        // Qt drops the malformed entry and the bare "2" becomes the first screen's.
        {"a malformed entry moves the next one up", {{"QT_SCREEN_SCALE_FACTORS", "LEFT=abc;2"}}, 96, 192, 96},
        {"a zero factor is dropped too", {{"QT_SCREEN_SCALE_FACTORS", "RIGHT=0;1;1.5"}}, 96, 96, 144},
        // ',' is no separator: the name is "RIGHT=2,LEFT", which no screen has.
        {"commas are part of a name", {{"QT_SCREEN_SCALE_FACTORS", "RIGHT=2,LEFT=1"}}, 96, 96, 96},
        {"a blank in a name is part of it", {{"QT_SCREEN_SCALE_FACTORS", " 2 ; RIGHT = 2"}}, 96, 192, 96},
        {"a malformed global factor is ignored", {{"QT_SCALE_FACTOR", "abc"}}, 96, 96, 96},
        {"Qt 6 ignores QT_AUTO_SCREEN_SCALE_FACTOR", {{"QT_AUTO_SCREEN_SCALE_FACTOR", "0"}}, 192, 192, 192},
    };
    for (const DensityRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Gathered but not checked here, because several rows hold malformed entries on purpose;
        // the next test checks what is reported.
        std::vector<std::string> problems;
        const Settings settings = Read(row.Env, problems);
        // Resolved once for both screens: whether a factor counts depends on the whole list, as
        // the row with factors of 1 everywhere shows.
        const auto factors = FactorsByName(settings, kScreens);
        EXPECT_EQ(Density(settings, factors, Screen("LEFT", row.XftDpi)), row.LeftPpi);
        EXPECT_EQ(Density(settings, factors, Screen("RIGHT", row.XftDpi)), row.RightPpi);
    }
}

TEST(ScreenDensity, NamesEveryEntryItCannotUse) {
    struct Row {
        std::map<std::string, std::string> Env;
        std::vector<std::string> Named;  // a piece of each problem, in order
    };
    // The second row has three bad entries around a good one: "2" is accepted and the other three
    // are named in the order they stand. An empty piece after a last ';' is no problem, as the
    // first row shows.
    const Row rows[] = {
        {{{"QT_SCREEN_SCALE_FACTORS", "LEFT=1;RIGHT=2;"}}, {}},
        {{{"QT_SCREEN_SCALE_FACTORS", "LEFT=abc;2;RIGHT=-1;=;"}}, {"\"LEFT=abc\"", "\"RIGHT=-1\"", "\"=\""}},
        {{{"QT_SCALE_FACTOR", "0"}}, {"QT_SCALE_FACTOR=\"0\""}},
        {{{"QT_SCALE_FACTOR", "1,5"}}, {"QT_SCALE_FACTOR=\"1,5\""}},
        {{{"QT_SCALE_FACTOR", "inf"}}, {"QT_SCALE_FACTOR=\"inf\""}},
        {{{"QT_ENABLE_HIGHDPI_SCALING", "no"}}, {"QT_ENABLE_HIGHDPI_SCALING=\"no\""}},
        {{{"QT_USE_PHYSICAL_DPI", "yes"}}, {"QT_USE_PHYSICAL_DPI=\"yes\""}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> problems;
        // Only the problems matter here, so the settings are dropped.
        Read(row.Env, problems);
        // The sizes must agree before the loop below uses one index for both vectors. A mismatch
        // ends the whole test, not just this row. The message reads the first variable, so a row
        // needs at least one.
        ASSERT_EQ(problems.size(), row.Named.size()) << row.Env.begin()->second;
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(row.Named[i]), std::string::npos) << problems[i];
    }
}

// Three factors meet two screens: 2 goes to LEFT, 1.5 to RIGHT, and 3 is left without a screen.
TEST(ScreenDensity, EntriesByPositionAreBoundToTheScreensAtStart) {
    std::vector<std::string> problems;
    const Settings settings = Read({{"QT_SCREEN_SCALE_FACTORS", "2;1.5;3"}}, problems);
    // A third screen that comes later gets nothing by position.
    const auto factors = FactorsByName(settings, kScreens);
    EXPECT_EQ(factors.ByName, (std::map<std::string, double>{{"LEFT", 2}, {"RIGHT", 1.5}}));
    // Had the unused 3 been kept for a later screen, this would be 288; without a factor the
    // screen stays at its Xft.dpi of 96.
    EXPECT_EQ(Density(settings, factors, Screen("LATER", 96)), 96);
}
