// Ten thousand random sizes asked of the window manager for the Linux program's window: it
// keeps up, at every checkpoint the layout is the anchored layout of the size reached, and it
// holds no more memory at the end than it did after the first hundred sizes.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>

#include "Driver.h"

using namespace xdriver;
using expectations::AnchoredLayout;

namespace {

// A line of /proc/PID/status, in KiB ("VmRSS:     31240 kB").
long StatusKiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

struct Memory {
    long Resident = 0, Anonymous = 0, Peak = 0;
};
Memory MemoryOf(pid_t pid) { return {StatusKiB(pid, "VmRSS"), StatusKiB(pid, "RssAnon"), StatusKiB(pid, "VmHWM")}; }
std::ostream& operator<<(std::ostream& out, const Memory& m) {
    return out << "resident " << m.Resident << " KiB (anonymous " << m.Anonymous << " KiB), peak " << m.Peak << " KiB";
}

class ResizeStorm : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(app.Close(), 0); }
    // Asks for the size and waits until the window has it and the controls their anchored
    // places for it.
    void SettleAt(ClientSize size, const char* when) {
        const ShownLayout expected = AsShown(AnchoredLayout(size, 96));
        app.ResizeAndSettle(size, expected);
        ASSERT_EQ(app.Client(), size) << when;
        ASSERT_EQ(app.Layout(), expected) << when << ", client " << size;
    }
    Session session{96};
    RunningForm app{session, ANCHORFORM_PROGRAM};
};

// Disabled until the binding lays the form out for the size the window has when a resize
// event arrives: under a storm Qt delivers resize events whose size is an earlier one (the
// widget already has the newest), and the layout stays at that earlier size. Taking the
// widget's own size in FormWidget::resizeEvent makes this pass (RSS 31992 -> 31672 KiB).
TEST_F(ResizeStorm, TenThousandRandomSizesThenAKnownOne) {
    // Memory is read at one known size both times: the window's backing store follows its size.
    constexpr ClientSize kKnown{640, 360};
    std::optional<Memory> early;
    const pid_t pid = app.Program().Pid();

    std::mt19937 random(20240611);
    // Within the screen: the window manager keeps a window on it.
    std::uniform_int_distribution<std::int32_t> width(1, 1200), height(1, 900);
    std::uniform_int_distribution<std::int32_t> checkWidth(100, 1200), checkHeight(60, 900);
    constexpr int kSizes = 10000;
    for (int i = 0; i < kSizes; ++i) {
        RequestClientSize(session.X(), app.Form(), {width(random), height(random)});
        // A bound on how far the requests may run ahead, and a check of where they led.
        if (i % 100 == 99) SettleAt({checkWidth(random), checkHeight(random)}, "in the storm");
        if (HasFatalFailure()) return;
        if (i == 99) {
            SettleAt(kKnown, "after 100 sizes");
            early = MemoryOf(pid);
        }
    }
    SettleAt(kKnown, "after the storm");
    ASSERT_TRUE(early.has_value());
    const Memory late = MemoryOf(pid);
    std::cout << "memory after 100 sizes:   " << *early << "\nmemory after " << kSizes << " sizes: " << late << "\n";
    EXPECT_LE(late.Resident, early->Resident + 256) << "after 100 sizes " << *early << "; now " << late;
}

}  // namespace
