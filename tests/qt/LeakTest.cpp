// Storms thrown at the Linux program: ten thousand random sizes asked of the window manager,
// and a thousand density changes announced by the settings daemon. It keeps up, at every
// checkpoint the layout is the anchored layout of what the window reached, and it holds no
// more at the end than early on: live heap blocks, widgets and windows, read inside the
// program by the holdings probe. Copies of the program built to leak one kind of thing on
// purpose show that the checks catch each kind.
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "Driver.h"
#include "shared/Growth.h"

using namespace xdriver;
using expectations::AnchoredLayout;
using expectations::At;

namespace {

// What the program holds is read at one known size and density every time: the window's
// backing store follows its size, and the font its density.
constexpr ClientSize kKnown{640, 360};
// Qt makes and frees blocks of its own as it goes: at a checkpoint the count moves by a dozen
// either way on a quiet machine, and on a loaded one it once rises by 60 to 90 and stays there
// (its queues meet more events at once). A leak of one block a resize passes this within a
// few hundred resizes: its copy below, a block for each resize or move the window system
// tells the program of, ends about 6800 blocks up.
constexpr std::int64_t kHeapBlockSlack = 192;

using growth::Lines;
using growth::Names;

class Storm {
public:
    // The loader splits LD_PRELOAD at spaces and colons, which the build tree's path may hold:
    // the probe is preloaded from a copy in the session's folder, whose path holds neither.
    explicit Storm(const char* program)
        : socket_(session.WorkDir() / "holdings.socket"),
          app(session, program,
              {{"LD_PRELOAD", CopyInto(HOLDINGS_PROBE, session.WorkDir()).string()}, {"ANCHORFORM_HOLDINGS_SOCKET", socket_.string()}}) {
        // Qt makes a hidden widget of its own the first time the pointer crosses the window,
        // which the storm's sizes bring about sooner or later: every reading comes after it.
        const Box at = RootBounds(session.X(), app.Form());
        session.MovePointer(at.Left + at.Width / 2, at.Top + at.Height / 2);
        session.MovePointer(at.Left + at.Width + 50, at.Top + at.Height + 50);
    }
    ~Storm() { EXPECT_EQ(app.Close(), 0); }

    // Random sizes, with a settled one of a known layout every hundred; the holdings are read
    // at the known size after `warmUp` sizes and at the end.
    std::pair<ProgramHoldings, ProgramHoldings> Resizes(int sizes, int warmUp) {
        std::mt19937 random(20240611);
        // Within the screen: the window manager keeps a window on it.
        std::uniform_int_distribution<std::int32_t> width(1, 1200), height(1, 900);
        std::uniform_int_distribution<std::int32_t> checkWidth(100, 1200), checkHeight(60, 900);
        ProgramHoldings early;
        for (int i = 0; i < sizes; ++i) {
            RequestClientSize(session.X(), app.Form(), {width(random), height(random)});
            // A bound on how far the requests may run ahead, and a check of where they led.
            if (i % 100 == 99) SettleAt({checkWidth(random), checkHeight(random)}, 96, "in the storm");
            if (i + 1 == warmUp) early = Read("after " + std::to_string(i + 1) + " sizes", 96);
            else if (i % 2500 == 2499) Read("after " + std::to_string(i + 1) + " sizes", 96);
        }
        return {early, Read("at the end", 96)};
    }

    // 96 and another density in turn; read at 96 and the known size after `warmUp` changes
    // and at the end.
    std::pair<ProgramHoldings, ProgramHoldings> DensityChanges(int changes, int warmUp) {
        constexpr int kOthers[] = {144, 120, 192, 168};
        ProgramHoldings early;
        ClientSize client = app.Client();
        int from = 96;
        for (int i = 0; i < changes; ++i) {
            const int ppi = i % 2 == 0 ? kOthers[static_cast<std::size_t>(i / 2) % std::size(kOthers)] : 96;
            session.ChangeDensity(ppi);
            // The window keeps its size in inches.
            client = expectations::Scale(client, ppi, from);
            from = ppi;
            WaitSettled(client, ppi);
            if (i % 100 == 99) ExpectSettled(client, ppi, "in the storm");
            if (i + 1 == warmUp) early = Read("after " + std::to_string(i + 1) + " changes", 96);
            if (i + 1 == warmUp || ppi == 96) client = app.Client();
        }
        return {early, Read("at the end", from)};
    }

    Session session{96, /*settingsDaemon=*/true};

private:
    void WaitSettled(ClientSize client, int ppi) {
        const ShownLayout expected = AsShown(AnchoredLayout(client, ppi));
        WaitUntil([&] { return app.Client() == client && app.Layout() == expected; });
    }
    void ExpectSettled(ClientSize client, int ppi, const std::string& when) {
        WaitSettled(client, ppi);
        EXPECT_EQ(app.Client(), client) << when;
        EXPECT_EQ(app.Layout(), AsShown(AnchoredLayout(client, ppi))) << when << ", client " << client;
    }
    void SettleAt(ClientSize size, int ppi, const std::string& when) {
        app.ResizeAndSettle(size, AsShown(AnchoredLayout(size, ppi)));
        EXPECT_EQ(app.Client(), size) << when;
        EXPECT_EQ(app.Layout(), AsShown(AnchoredLayout(size, ppi))) << when << ", client " << size;
    }
    ProgramHoldings Read(const std::string& when, int ppi) {
        if (ppi != 96) {
            const ClientSize back = expectations::Scale(app.Client(), 96, ppi);
            session.ChangeDensity(96);
            WaitSettled(back, 96);
        }
        SettleAt(kKnown, 96, when);
        // Of a few readings, the one with the fewest blocks: a busy machine can leave X events
        // in Qt's queue, held in blocks of their own, while a leaked block stays in every one.
        ProgramHoldings h = HoldingsOf(socket_);
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(200ms);
            const ProgramHoldings again = HoldingsOf(socket_);
            if (again.HeapBlocks < h.HeapBlocks) h = again;
        }
        std::cout << "holdings " << when << ": " << h << "\n";
        return h;
    }

    std::filesystem::path socket_;

public:
    RunningForm app;
};

TEST(ResizeStorm, TenThousandRandomSizesHoldNoMoreThanTheFirstHundred) {
    Storm storm(ANCHORFORM_PROGRAM);
    const auto [early, late] = storm.Resizes(10000, 100);
    const auto grown = Grown(early, late, kHeapBlockSlack);
    EXPECT_TRUE(grown.empty()) << "grew over the storm:" << Lines(grown);
}

TEST(DensityStorm, AThousandDensityChangesHoldNoMoreThanTheFirstTen) {
    Storm storm(ANCHORFORM_PROGRAM);
    const auto [early, late] = storm.DensityChanges(1000, 10);
    const auto grown = Grown(early, late, kHeapBlockSlack);
    EXPECT_TRUE(grown.empty()) << "grew over the storm:" << Lines(grown);
}

// Each copy leaks one kind of thing on purpose: the checks name it. A leaked widget holds
// heap too, and here a native window of its own (QT_USE_NATIVE_WINDOWS), so it is caught
// three times.
struct LeakingCopy {
    const char* Kind;
    const char* Program;
    bool DensityStorm;
    std::set<std::string> Caught;
};
void PrintTo(const LeakingCopy& copy, std::ostream* out) { *out << copy.Kind; }
const LeakingCopy kLeakingCopies[] = {
    {"HeapBlockPerResize", LEAKING_HEAP_BLOCK_PER_RESIZE, false, {"heap blocks"}},
    {"WindowPerDensityChange", LEAKING_WINDOW_PER_DENSITY_CHANGE, true, {"widgets", "windows", "heap blocks"}},
};

class LeakCheck : public ::testing::TestWithParam<LeakingCopy> {};

TEST_P(LeakCheck, CatchesWhatTheCopyLeaks) {
    const LeakingCopy& copy = GetParam();
    Storm storm(copy.Program);
    const auto [early, late] = copy.DensityStorm ? storm.DensityChanges(200, 10) : storm.Resizes(10000, 100);
    const auto grown = Grown(early, late, kHeapBlockSlack);
    std::cout << copy.Kind << ":" << Lines(grown) << "\n";
    EXPECT_EQ(Names(grown), copy.Caught) << Lines(grown);
}

INSTANTIATE_TEST_SUITE_P(LeakingCopies, LeakCheck, ::testing::ValuesIn(kLeakingCopies),
                         [](const ::testing::TestParamInfo<LeakingCopy>& copy) { return std::string(copy.param.Kind); });

}  // namespace
