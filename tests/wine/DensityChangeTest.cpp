// The window moves to a monitor of another density in each state a window can be in: the
// system tells the program with WM_DPICHANGED (sent here in-process as the system sends it,
// with a suggested window rectangle). The controls, their margins and the font follow, at
// once and after restoring, and a later resize keeps the new density's margins.
#include <gtest/gtest.h>

#include "Driver.h"

using namespace driver;

namespace {

static_assert(ANCHORFORM_WINE_DPI == 96, "the density changes start from a prefix of 96 pixels per inch");

Extent SizeAt(int ppi, expectations::ClientSize at96) { return FromShared(expectations::At(ppi, at96)); }

class DensityChange : public ::testing::Test {
protected:
    void SetUp() override { app = RunningForm::Start(WinePath(ANCHORFORM_EXE)); }
    void TearDown() override {
        if (app.Form) {
            EXPECT_EQ(app.Close(), 0u);
        }
    }

    RECT Suggestion(int newPpi, int oldPpi) const { return SuggestedRect(app.Form, newPpi, oldPpi); }

    void ExpectFontAt(int ppi) const {
        for (HWND control : {app.Memo, app.Button, app.Edit}) {
            const auto font = FontOf(app.Program, control);
            ASSERT_TRUE(font.has_value());
            EXPECT_EQ(font->lfHeight, -expectations::Scale(11, ppi, 96));
        }
    }

    // The layout is the anchored one of whatever client area the window has now.
    void ExpectAnchoredAt(int ppi, const char* when) const {
        ASSERT_TRUE(Answers(app.Form));
        const Extent client = ClientSize(app.Form);
        EXPECT_EQ(CurrentLayout(app), ExpectedLayout(client, ppi)) << when << ", client " << client;
    }

    // Back to the design size in inches at `ppi`: the design layout at that density.
    void ExpectDesignAfterResizeAt(int ppi) const {
        SetClientSize(app.Form, SizeAt(ppi, expectations::DesignClient));
        ASSERT_EQ(ClientSize(app.Form), SizeAt(ppi, expectations::DesignClient));
        EXPECT_EQ(CurrentLayout(app), Shown(FromShared(expectations::DesignLayoutAt(ppi))));
    }

    RunningForm app;
};

TEST_F(DensityChange, DoubledTakesTheSuggestedRectangle) {
    const Bounds outer = WindowBounds(app.Form);
    const Extent client = ClientSize(app.Form);
    const RECT suggested{outer.Left + 10, outer.Top + 10, outer.Left + 10 + (outer.Width - client.Width) + 1108,
                         outer.Top + 10 + (outer.Height - client.Height) + 612};
    ASSERT_TRUE(SendDensityChange(app, 192, suggested));

    EXPECT_EQ(WindowBounds(app.Form),
              (Bounds{suggested.left, suggested.top, suggested.right - suggested.left, suggested.bottom - suggested.top}));
    EXPECT_EQ(ClientSize(app.Form), (Extent{1108, 612}));
    EXPECT_EQ(CurrentLayout(app), Shown(FromShared(expectations::DesignLayoutAt(192))));
    ExpectFontAt(192);
    for (const expectations::Row& step : expectations::HandResizes192) {
        SCOPED_TRACE(step.Name);
        SetClientSize(app.Form, FromShared(step.Client));
        EXPECT_EQ(CurrentLayout(app), Shown(FromShared(step.Layout)));
    }
}

TEST_F(DensityChange, NormalWindowAtANonDesignSize) {
    const Extent before = SizeAt(96, expectations::BeforeMinimise);
    SetClientSize(app.Form, before);
    ASSERT_TRUE(SendDensityChange(app, 144, Suggestion(144, 96)));

    EXPECT_EQ(ClientSize(app.Form), SizeAt(144, expectations::BeforeMinimise));
    ExpectAnchoredAt(144, "after the change");
    EXPECT_EQ(CurrentLayout(app).Memo.Left, 12);
    ExpectFontAt(144);
    ExpectDesignAfterResizeAt(144);
}

// Windows suggests the maximised window's own rectangle, and sends no size message after it:
// the program lays out the maximised client area at the new density by itself.
TEST_F(DensityChange, MaximisedThenRestored) {
    SetClientSize(app.Form, SizeAt(96, expectations::BeforeMaximise));
    SystemCommand(app.Form, SC_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(app.Form));
    const Extent maximised = ClientSize(app.Form);
    const Bounds outer = WindowBounds(app.Form);
    ASSERT_TRUE(SendDensityChange(app, 144, {outer.Left, outer.Top, outer.Left + outer.Width, outer.Top + outer.Height}));

    EXPECT_TRUE(IsZoomed(app.Form));
    EXPECT_EQ(ClientSize(app.Form), maximised);
    ExpectAnchoredAt(144, "maximised");
    ExpectFontAt(144);

    SystemCommand(app.Form, SC_RESTORE);
    ASSERT_FALSE(IsZoomed(app.Form));
    // The restored size kept its size in inches.
    EXPECT_EQ(ClientSize(app.Form), SizeAt(144, expectations::BeforeMaximise));
    ExpectAnchoredAt(144, "restored");
    ExpectDesignAfterResizeAt(144);
}

TEST_F(DensityChange, MinimisedThenRestored) {
    SetClientSize(app.Form, SizeAt(96, expectations::BeforeMinimise));
    SystemCommand(app.Form, SC_MINIMIZE);
    ASSERT_TRUE(IsIconic(app.Form));
    // What the system suggests for a minimised window: its normal placement, scaled.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(app.Form, &placement));
    const RECT normal = placement.rcNormalPosition;
    const Extent client = SizeAt(96, expectations::BeforeMinimise);
    const LONG frameWidth = normal.right - normal.left - client.Width, frameHeight = normal.bottom - normal.top - client.Height;
    const Extent scaled = SizeAt(144, expectations::BeforeMinimise);
    ASSERT_TRUE(SendDensityChange(app, 144, {normal.left, normal.top, normal.left + frameWidth + scaled.Width,
                                             normal.top + frameHeight + scaled.Height}));
    EXPECT_TRUE(IsIconic(app.Form));

    SystemCommand(app.Form, SC_RESTORE);
    ASSERT_FALSE(IsIconic(app.Form));
    EXPECT_EQ(ClientSize(app.Form), scaled);
    ExpectAnchoredAt(144, "restored");
    EXPECT_EQ(CurrentLayout(app).Memo.Left, 12);
    ExpectFontAt(144);
    ExpectDesignAfterResizeAt(144);
}

// 96, 150 %, 125 % and back: every step exact, and the end exactly the start.
TEST_F(DensityChange, RoundTripEndsWhereItStarted) {
    const driver::Layout start = CurrentLayout(app);
    ASSERT_EQ(start, Shown(FromShared(expectations::DesignLayoutAt(96))));
    int from = 96;
    for (const int ppi : {144, 120, 96}) {
        SCOPED_TRACE(ppi);
        ASSERT_TRUE(SendDensityChange(app, ppi, Suggestion(ppi, from)));
        EXPECT_EQ(ClientSize(app.Form), SizeAt(ppi, expectations::DesignClient));
        EXPECT_EQ(CurrentLayout(app), Shown(FromShared(expectations::DesignLayoutAt(ppi))));
        ExpectFontAt(ppi);
        from = ppi;
    }
    EXPECT_EQ(CurrentLayout(app), start);
    ExpectDesignAfterResizeAt(96);
}

}  // namespace
