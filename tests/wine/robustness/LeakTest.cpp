// Storms thrown at the running program: ten thousand random window sizes, from nothing to the
// largest the system allows, and a thousand density changes. It keeps answering, wherever a
// storm stops the layout is the anchored layout of the client size the window has, and it
// holds no more at the end than it did early on: no more heap blocks, GDI objects, device
// contexts or windows. Copies of the program built to leak one kind of thing on purpose show
// that each of those checks catches its kind, and only its kind.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "Driver.h"
#include "shared/Growth.h"

using namespace driver;

namespace {

static_assert(ANCHORFORM_WINE_DPI == 96, "the storms start from a prefix of 96 pixels per inch");

// What the program holds is read at one known size and density every time: a window's
// surfaces follow its size, and the font its density.
constexpr Extent kKnown{640, 360};

using growth::Lines;
using growth::Names;

class Storm {
public:
    explicit Storm(const char* exe) : app(RunningForm::Start(WinePath(exe))) { Ask<protocol::StartCounting>(app.Program); }
    ~Storm() {
        if (app.Form) {
            EXPECT_EQ(app.Close(), 0u);
        }
    }

    // Random sizes, the extremes among them every so often; the holdings are read at the known
    // size after `warmUp` sizes and again at the end. `checkEvery` sizes the layout is checked.
    std::pair<ProgramHoldings, ProgramHoldings> Resizes(int sizes, int warmUp) {
        const LONG largestWidth = GetSystemMetrics(SM_CXMAXTRACK);
        const LONG largestHeight = GetSystemMetrics(SM_CYMAXTRACK);
        EXPECT_GT(largestWidth, 0);
        EXPECT_GT(largestHeight, 0);
        const Extent extremes[] = {{0, 0}, {1, 1}, {0, largestHeight}, {largestWidth, 0}, {largestWidth, largestHeight}, {1, largestHeight}};
        std::mt19937 random(20240611);
        std::uniform_int_distribution<LONG> width(0, largestWidth), height(0, largestHeight);
        ProgramHoldings early;
        for (int i = 0; i < sizes; ++i) {
            Throw(i % 97 == 0 ? extremes[(i / 97) % std::size(extremes)] : Extent{width(random), height(random)});
            // A bound on how far the queue may run ahead.
            if (i % 50 == 49) {
                EXPECT_TRUE(Answers(app.Form)) << "the program stopped answering after " << i + 1 << " sizes";
            }
            if (i % 2500 == 2499) ExpectLaidOutAt(96, "in the storm");
            if (i + 1 == warmUp) early = Read("after " + std::to_string(i + 1) + " sizes");
            else if (i % 2500 == 2499) Read("after " + std::to_string(i + 1) + " sizes");
        }
        for (const Extent& e : extremes) {
            Throw(e);
            ExpectLaidOutAt(96, "at an extreme");
        }
        return {early, Read("at the end")};
    }

    // Density changes as the system announces them when the window moves between monitors,
    // each with the rectangle it suggests; read at 96 and the known size after `warmUp`
    // changes and at the end.
    std::pair<ProgramHoldings, ProgramHoldings> DensityChanges(int changes, int warmUp) {
        constexpr int kPpis[] = {144, 96, 120, 192, 168, 96};
        static_assert(std::size(kPpis) % 2 == 0, "every other change returns to 96");
        int from = 96;
        ProgramHoldings early;
        for (int i = 0; i < changes; ++i) {
            const int ppi = kPpis[static_cast<std::size_t>(i) % std::size(kPpis)];
            EXPECT_TRUE(SendDensityChange(app, ppi, Suggestion(ppi, from))) << "change " << i + 1 << " to " << ppi;
            from = ppi;
            if (i + 1 == warmUp) early = ReadAt96("after " + std::to_string(i + 1) + " changes", from);
            if (i % 100 == 99) ExpectLaidOutAt(from, "in the storm");
        }
        return {early, ReadAt96("at the end", from)};
    }

    RunningForm app;

private:
    // Requests the outer size that gives `client` with the current frame, without waiting:
    // the storm comes faster than a user could drag, and the program takes it from its queue.
    void Throw(Extent client) const {
        const Bounds outer = WindowBounds(app.Form);
        const Extent inner = ClientSize(app.Form);
        SetWindowPos(app.Form, nullptr, 0, 0, client.Width + outer.Width - inner.Width, client.Height + outer.Height - inner.Height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    }
    void ExpectLaidOutAt(int ppi, const char* when) const {
        ASSERT_TRUE(Answers(app.Form)) << when;
        const Extent client = ClientSize(app.Form);
        EXPECT_EQ(CurrentLayout(app), ExpectedLayout(client, ppi)) << when << ", client " << client;
    }
    RECT Suggestion(int newPpi, int oldPpi) const { return SuggestedRect(app.Form, newPpi, oldPpi); }
    ProgramHoldings Read(const std::string& when) const {
        SetClientSize(app.Form, kKnown);
        EXPECT_EQ(ClientSize(app.Form), kKnown) << when;
        EXPECT_EQ(CurrentLayout(app), ExpectedLayout(kKnown, 96)) << when;
        const ProgramHoldings h = HoldingsOf(app.Program);
        std::cout << "holdings " << when << ": " << h << "\n";
        return h;
    }
    ProgramHoldings ReadAt96(const std::string& when, int& from) {
        if (from != 96) {
            EXPECT_TRUE(SendDensityChange(app, 96, Suggestion(96, from)));
            from = 96;
        }
        return Read(when);
    }
};

TEST(ResizeStorm, TenThousandRandomSizesHoldNoMoreThanTheFirstHundred) {
    Storm storm(ANCHORFORM_EXE);
    const auto [early, late] = storm.Resizes(10000, 100);
    const auto grown = Grown(early, late);
    EXPECT_TRUE(grown.empty()) << "grew over the storm:" << Lines(grown);
}

TEST(DensityStorm, AThousandDensityChangesHoldNoMoreThanTheFirstSix) {
    Storm storm(ANCHORFORM_EXE);
    const auto [early, late] = storm.DensityChanges(1000, 6);
    const auto grown = Grown(early, late);
    EXPECT_TRUE(grown.empty()) << "grew over the storm:" << Lines(grown);
}

// Each copy leaks one kind of thing on purpose: the checks name that, and nothing else.
struct LeakingCopy {
    const char* Kind;
    const char* Exe;
    bool DensityStorm;
    std::set<std::string> Caught;
};
const LeakingCopy kLeakingCopies[] = {
    {"HeapBlockPerResize", LEAKING_HEAP_BLOCK_PER_RESIZE, false, {"heap blocks"}},
    {"GdiObjectPerResize", LEAKING_GDI_OBJECT_PER_RESIZE, false, {"GDI objects"}},
    {"WindowPerDensityChange", LEAKING_WINDOW_PER_DENSITY_CHANGE, true, {"windows"}},
};

void PrintTo(const LeakingCopy& copy, std::ostream* out) { *out << copy.Kind; }

class LeakCheck : public ::testing::TestWithParam<LeakingCopy> {};

TEST_P(LeakCheck, CatchesWhatTheCopyLeaksAndNothingElse) {
    const LeakingCopy& copy = GetParam();
    Storm storm(copy.Exe);
    const auto [early, late] = copy.DensityStorm ? storm.DensityChanges(60, 6) : storm.Resizes(400, 100);
    const auto grown = Grown(early, late);
    std::cout << copy.Kind << ":" << Lines(grown) << "\n";
    EXPECT_EQ(Names(grown), copy.Caught) << Lines(grown);
}

INSTANTIATE_TEST_SUITE_P(LeakingCopies, LeakCheck, ::testing::ValuesIn(kLeakingCopies),
                         [](const ::testing::TestParamInfo<LeakingCopy>& copy) { return std::string(copy.param.Kind); });

}  // namespace
