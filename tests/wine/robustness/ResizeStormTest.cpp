// Ten thousand random window sizes, from nothing to the largest the system allows, thrown at
// the running program: it keeps answering, wherever the storm stops the layout is the
// anchored layout of the client size the window actually has, and it holds no more at the end
// than it did after the first hundred sizes.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <random>

#include "Driver.h"

using namespace driver;

namespace {

class ResizeStorm : public ::testing::Test {
protected:
    void SetUp() override { app = RunningForm::Start(WinePath(ANCHORFORM_EXE)); }
    void TearDown() override {
        if (app.Form) {
            EXPECT_EQ(app.Close(), 0u);
        }
    }
    // Requests the outer size that gives `client` with the current frame, without waiting:
    // the storm comes faster than a user could drag, and the program takes it from its queue.
    void Throw(Extent client) {
        const Bounds outer = WindowBounds(app.Form);
        const Extent inner = ClientSize(app.Form);
        SetWindowPos(app.Form, nullptr, 0, 0, client.Width + outer.Width - inner.Width, client.Height + outer.Height - inner.Height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    }
    void ExpectLaidOutForTheClientReached(const char* when) {
        ASSERT_TRUE(Answers(app.Form)) << when;
        const Extent client = ClientSize(app.Form);
        EXPECT_EQ(CurrentLayout(app), ExpectedLayout(client, 96)) << when << ", client " << client;
    }
    RunningForm app;
};

TEST_F(ResizeStorm, TenThousandRandomSizesThenAKnownOne) {
    const LONG largestWidth = GetSystemMetrics(SM_CXMAXTRACK);
    const LONG largestHeight = GetSystemMetrics(SM_CYMAXTRACK);
    ASSERT_GT(largestWidth, 0);
    ASSERT_GT(largestHeight, 0);
    const Extent extremes[] = {{0, 0}, {1, 1}, {0, largestHeight}, {largestWidth, 0}, {largestWidth, largestHeight}, {1, largestHeight}};

    // What the program holds is read at one known size every time: a window's surfaces follow
    // its size. First after 100 sizes; then once every extreme has come round (the largest
    // window sets the high-water mark of what the system keeps for a window), every 2,500, and
    // at the end.
    constexpr Extent kKnown{640, 360};
    const int kAfterExtremes = 97 * static_cast<int>(std::size(extremes)) + 100;
    std::optional<Footprint> early, lastQuarter;
    auto readFootprint = [&](int sizes) {
        SetClientSize(app.Form, kKnown);
        EXPECT_TRUE(Answers(app.Form));
        const Footprint f = FootprintOf(app.Program);
        std::cout << "footprint after " << sizes << " sizes: " << f << "\n";
        return f;
    };

    std::mt19937 random(20240611);
    std::uniform_int_distribution<LONG> width(0, largestWidth), height(0, largestHeight);
    constexpr int kSizes = 10000;
    for (int i = 0; i < kSizes; ++i) {
        // Every so often one of the extremes, and a bound on how far the queue may run ahead.
        Throw(i % 97 == 0 ? extremes[(i / 97) % std::size(extremes)] : Extent{width(random), height(random)});
        if (i % 50 == 49) {
            ASSERT_TRUE(Answers(app.Form)) << "the program stopped answering after " << i + 1 << " sizes";
        }
        if (i % 2500 == 2499) {
            ExpectLaidOutForTheClientReached("in the storm");
            const Footprint f = readFootprint(i + 1);
            if (i + 1 == kSizes * 3 / 4) lastQuarter = f;
        }
        if (i + 1 == 100) early = readFootprint(i + 1);
        if (i + 1 == kAfterExtremes) readFootprint(i + 1);
    }
    for (const Extent& e : extremes) {
        Throw(e);
        ExpectLaidOutForTheClientReached("at an extreme");
    }

    SetClientSize(app.Form, kKnown);
    ASSERT_EQ(ClientSize(app.Form), kKnown);
    EXPECT_EQ(CurrentLayout(app), ExpectedLayout(kKnown, 96));
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(app.Form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result), 0) << "the program no longer answers";

    // Nothing piles up: the same objects, handles and windows as after the first 100 sizes, and
    // private memory that has stopped growing: the last 2,500 sizes add no more than 64 KiB (a
    // leak of 27 bytes a resize would). Under Wine the heap grows by a few hundred KiB over
    // the first half of the storm and then stays flat; the readings along the way show it.
    // (Wine keeps no count of GDI and USER objects or handles: it reports 0 for each.)
    ASSERT_TRUE(early.has_value());
    ASSERT_TRUE(lastQuarter.has_value());
    const Footprint late = FootprintOf(app.Program);
    std::cout << "footprint at the end: " << late << "\n";
    EXPECT_EQ(late.GdiObjects, early->GdiObjects);
    EXPECT_EQ(late.UserObjects, early->UserObjects);
    EXPECT_EQ(late.Handles, early->Handles);
    EXPECT_EQ(late.Windows, early->Windows);
    EXPECT_LE(late.PrivateBytes, lastQuarter->PrivateBytes + 64 * 1024)
        << "after " << kSizes * 3 / 4 << " sizes " << *lastQuarter << "; now " << late;
}

}  // namespace
