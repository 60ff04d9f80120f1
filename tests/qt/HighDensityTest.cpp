// At twice the density the form doubles (client, margins, controls, font), whether the
// screen has that density at start or changes to it under the running program.
#include <gtest/gtest.h>

#include <span>

#include "Driver.h"

using namespace xdriver;

namespace {

void ExpectSteps(RunningForm& app, std::span<const expectations::Row> steps) {
    for (const expectations::Row& step : steps) {
        SCOPED_TRACE(step.Name);
        const ShownLayout expected = AsShown(step.Layout);
        app.ResizeAndSettle(step.Client, expected);
        EXPECT_EQ(app.Client(), step.Client);
        EXPECT_EQ(app.Layout(), expected);
    }
}

TEST(HighDensity, StartsDoubledAndKeepsTheDoubledMargins) {
    Session session{192};
    RunningForm app{session, ANCHORFORM_PROGRAM};
    const expectations::Row& design = expectations::ResizeSteps192[0];
    EXPECT_TRUE(WaitUntil([&] { return app.Client() == design.Client; })) << "client " << app.Client();
    EXPECT_EQ(app.SettledLayout(AsShown(design.Layout)), AsShown(design.Layout));
    ExpectSteps(app, expectations::ResizeSteps192);
    EXPECT_EQ(app.Close(), 0);
}

// The desktop's settings change the density while the program runs: the form takes the
// doubled size and layout, keeps doubled margins while resized, and comes back.
TEST(HighDensity, DensityChangeWhileRunningRescalesLayoutAndMargins) {
    Session session{96, /*settingsDaemon=*/true};
    RunningForm app{session, ANCHORFORM_PROGRAM};
    const expectations::Row& design96 = expectations::ResizeSteps96[0];
    ASSERT_EQ(app.SettledLayout(AsShown(design96.Layout)), AsShown(design96.Layout));

    session.ChangeDensity(192);
    const expectations::Row& design192 = expectations::ResizeSteps192[0];
    EXPECT_TRUE(WaitUntil([&] { return app.Client() == design192.Client; })) << "client " << app.Client();
    EXPECT_EQ(app.SettledLayout(AsShown(design192.Layout)), AsShown(design192.Layout));
    ExpectSteps(app, expectations::ResizeSteps192);

    // Back at 96 from a resized window: the client area keeps its size in inches.
    session.ChangeDensity(96);
    const expectations::ClientSize halved{300, 200};
    EXPECT_TRUE(WaitUntil([&] { return app.Client() == halved; })) << "client " << app.Client();
    EXPECT_EQ(app.SettledLayout(AsShown(expectations::AnchoredLayout(halved, 96))),
              AsShown(expectations::AnchoredLayout(halved, 96)));
    EXPECT_EQ(app.Close(), 0);
}

}  // namespace
