/*
 * Checks the integer layout arithmetic behind the form: rounding, scaling between densities, an
 * edit's height, and moving controls with the client area. Expected values come from tables
 * written here and from the shared expectations, whose boxes are converted to Rect and Size before
 * comparing. Anchoring takes two steps in a fixed order: AnchorCaptureOf records a control against
 * a reference size, then AnchoredBounds combines that capture with the current bounds and a client
 * size.
 */
#include <gtest/gtest.h>

#include "shared/Expectations.h"
#include "Printing.h"
#include "ui/core/Geometry.h"

using namespace ui;
using namespace ui::geometry;

TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
    struct Case { std::int32_t value, num, den, expected; };
    // 279 * 144 / 96 is 418.5 and becomes 419, while -11 * 144 / 96 is -16.5 and becomes -17. In
    // the row with 2147483647 * 2 the product passes 32 bits before the division brings it back,
    // so it needs a wider type.
    const Case cases[] = {
        {8, 192, 96, 16},  {279, 144, 96, 419},   {-11, 144, 96, -17}, {419, 96, 144, 279},
        {3, 1, 2, 2},      {-3, 1, 2, -2},        {5, 2, 3, 3},        {0, 144, 96, 0},
        {2147483647, 2, 2, 2147483647},           {-2147483647, 96, 96, -2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.value, c.num, c.den), c.expected) << c.value << "*" << c.num << "/" << c.den;
}

Rect RectOf(const expectations::Box& b) { return {b.Left, b.Top, b.Width, b.Height}; }
Size SizeOf(const expectations::ClientSize& c) { return {c.Width, c.Height}; }

TEST(ScaleBounds, ScalesEdgesNotSizes) {
    // Width follows the rounded edges: 279..472 at 1.5x is 419..708, not 279*1.5 + 193*1.5.
    EXPECT_EQ(ScaleBounds({279, 4, 193, 21}, 144, 96), (Rect{419, 6, 289, 32}));
    // The design at every common density, as the shared oracle has it (the edit's height is its
    // font's, not a scaled one).
    for (int ppi : expectations::CommonPpis) {
        // Scaling starts from the 96 ppi design at every density, not from the previous result, so
        // rounding cannot add up over the loop.
        const expectations::FormLayout at = expectations::DesignLayoutAt(ppi);
        EXPECT_EQ(ScaleBounds(RectOf(expectations::DesignLayout.Memo), ppi, 96), RectOf(at.Memo)) << ppi;
        EXPECT_EQ(ScaleBounds(RectOf(expectations::DesignLayout.Button), ppi, 96), RectOf(at.Button)) << ppi;
        const Rect edit = ScaleBounds(RectOf(expectations::DesignLayout.Edit), ppi, 96);
        EXPECT_EQ((Rect{edit.Left, edit.Top, edit.Width, at.Edit.Height}), RectOf(at.Edit)) << ppi;
    }
}

TEST(EditAutoHeight, IsALineOfTheFontAndAScaledMarginAboveAndBelow) {
    // The line height goes in already measured at ppi; scaling it again would count the density
    // twice.
    for (int ppi : expectations::CommonPpis)
        EXPECT_EQ(EditAutoHeight(expectations::TahomaLineHeight(ppi), ppi), expectations::EditHeight(ppi)) << ppi;
}

// The main form's three anchorings, captured at the design client size, against any client.
class AnchoredLayout : public ::testing::TestWithParam<expectations::ClientSize> {};

TEST_P(AnchoredLayout, FollowsTheClientSizeFromTheCaptureAlone) {
    const Size reference = SizeOf(expectations::DesignClient);
    const expectations::FormLayout& design = expectations::DesignLayout;
    const TAnchors all{akLeft, akTop, akRight, akBottom}, topRight{akTop, akRight};
    const AnchorCapture memo = AnchorCaptureOf(all, RectOf(design.Memo), reference);
    const AnchorCapture edit = AnchorCaptureOf(topRight, RectOf(design.Edit), reference);
    const AnchorCapture button = AnchorCaptureOf(topRight, RectOf(design.Button), reference);
    const expectations::FormLayout expected = expectations::AnchoredLayout(GetParam(), 96);
    const Size client = SizeOf(GetParam());
    // Start from an unrelated layout: the result must not depend on it.
    EXPECT_EQ(AnchoredBounds({8, 35, 1, 1}, all, memo, client), RectOf(expected.Memo));
    // Only Left is unrelated here. Top and right anchors keep the size, so the top, width and
    // height passed in have to be the real ones, while the left must come from the capture.
    EXPECT_EQ(AnchoredBounds({-5, 4, 193, 21}, topRight, edit, client), RectOf(expected.Edit));
    EXPECT_EQ(AnchoredBounds({900, 4, 75, 25}, topRight, button, client), RectOf(expected.Button));
}

INSTANTIATE_TEST_SUITE_P(DesignDensity, AnchoredLayout,
                         ::testing::Values(expectations::ClientSize{554, 306}, expectations::ClientSize{754, 406},
                                           expectations::ClientSize{300, 200}, expectations::ClientSize{100, 60},
                                           expectations::ClientSize{16, 43}, expectations::ClientSize{0, 0},
                                           expectations::ClientSize{1920, 1017}),
                         [](const ::testing::TestParamInfo<expectations::ClientSize>& row) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants them unique, so 554 by 306 becomes Client554x306.
                             return "Client" + std::to_string(row.param.Width) + "x" + std::to_string(row.param.Height);
                         });

// Per axis, from the capture: far side alone moves, both sides stretch, the near side alone or
// neither side keeps the place and size; a reference without area moves nothing at all.
TEST(AnchoredBounds, EachAxisByItsSides) {
    const Rect r{10, 20, 30, 40};
    const Size reference{300, 300}, client{400, 500};
    struct Case {
        const char* Name;
        TAnchors Anchors;
        Size Reference;
        Rect Expected;
    };
    // The client is 100 wider and 200 taller than the usual reference, so right alone gives Left
    // 10 + 100, and all four sides give 30 + 100 by 40 + 200. In the last two rows a single zero
    // dimension stops both axes, though the other one has a usable reference.
    const Case cases[] = {
        {"left and top", {akLeft, akTop}, reference, r},
        {"neither side on either axis", {}, reference, r},
        {"right alone, neither vertically", {akRight}, reference, {110, 20, 30, 40}},
        {"top and bottom, neither horizontally", {akTop, akBottom}, reference, {10, 20, 30, 240}},
        {"left and bottom", {akLeft, akBottom}, reference, {10, 220, 30, 40}},
        {"all four", {akLeft, akTop, akRight, akBottom}, reference, {10, 20, 130, 240}},
        {"all four, captured without width", {akLeft, akTop, akRight, akBottom}, {0, 300}, r},
        {"all four, captured without height", {akLeft, akTop, akRight, akBottom}, {300, 0}, r},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnchoredBounds(r, c.Anchors, AnchorCaptureOf(c.Anchors, r, c.Reference), client), c.Expected) << c.Name;
}
