#include <gtest/gtest.h>

#include "support/Printing.h"
#include "ui/core/Geometry.h"

using namespace ui;
using namespace ui::geometry;

TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
    struct Case { std::int32_t value, num, den, expected; };
    const Case cases[] = {
        {8, 192, 96, 16},  {279, 144, 96, 419},   {-11, 144, 96, -17}, {419, 96, 144, 279},
        {3, 1, 2, 2},      {-3, 1, 2, -2},        {5, 2, 3, 3},        {0, 144, 96, 0},
        {2147483647, 2, 2, 2147483647},           {-2147483647, 96, 96, -2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.value, c.num, c.den), c.expected) << c.value << "*" << c.num << "/" << c.den;
}

TEST(ScaleBounds, ScalesEdgesNotSizes) {
    // Width follows the rounded edges: 279..472 at 1.5x is 419..708, not 279*1.5 + 193*1.5.
    EXPECT_EQ(ScaleBounds({279, 4, 193, 21}, 144, 96), (Rect{419, 6, 289, 32}));
    EXPECT_EQ(ScaleBounds({8, 35, 538, 263}, 192, 96), (Rect{16, 70, 1076, 526}));
    EXPECT_EQ(ScaleBounds({471, 4, 75, 25}, 192, 96), (Rect{942, 8, 150, 50}));
}

TEST(EditAutoHeight, AddsScaledBorderToTextHeight) {
    EXPECT_EQ(EditAutoHeight(13, 96), 21);
    EXPECT_EQ(EditAutoHeight(27, 192), 43);
    EXPECT_EQ(EditAutoHeight(20, 144), 32);
}

// The main form's three anchorings against a client of W x H, captured at 554 x 306.
struct AnchorRow {
    Size Client;
    Rect Memo, Edit, Button;
};

// A row reads as its client size wherever GoogleTest names the parameter.
void PrintTo(const AnchorRow& row, std::ostream* out) { *out << "client " << row.Client.Width << "x" << row.Client.Height; }

class AnchoredLayout : public ::testing::TestWithParam<AnchorRow> {};

TEST_P(AnchoredLayout, FollowsTheClientSizeFromTheCaptureAlone) {
    const Size reference{554, 306};
    const AnchorCapture memo = CaptureAnchors({akLeft, akTop, akRight, akBottom}, {8, 35, 538, 263}, reference);
    const AnchorCapture edit = CaptureAnchors({akTop, akRight}, {279, 4, 193, 21}, reference);
    const AnchorCapture button = CaptureAnchors({akTop, akRight}, {471, 4, 75, 25}, reference);
    const AnchorRow& row = GetParam();
    // Start from an unrelated layout: the result must not depend on it.
    EXPECT_EQ(AnchoredBounds({8, 35, 1, 1}, memo, row.Client), row.Memo);
    EXPECT_EQ(AnchoredBounds({-5, 4, 193, 21}, edit, row.Client), row.Edit);
    EXPECT_EQ(AnchoredBounds({900, 4, 75, 25}, button, row.Client), row.Button);
}

INSTANTIATE_TEST_SUITE_P(
    DesignDensity, AnchoredLayout,
    ::testing::Values(
        AnchorRow{{554, 306}, {8, 35, 538, 263}, {279, 4, 193, 21}, {471, 4, 75, 25}},
        AnchorRow{{754, 406}, {8, 35, 738, 363}, {479, 4, 193, 21}, {671, 4, 75, 25}},
        AnchorRow{{300, 200}, {8, 35, 284, 157}, {25, 4, 193, 21}, {217, 4, 75, 25}},
        AnchorRow{{100, 60}, {8, 35, 84, 17}, {-175, 4, 193, 21}, {17, 4, 75, 25}},
        AnchorRow{{16, 43}, {8, 35, 0, 0}, {-259, 4, 193, 21}, {-67, 4, 75, 25}},
        AnchorRow{{0, 0}, {8, 35, -16, -43}, {-275, 4, 193, 21}, {-83, 4, 75, 25}},
        AnchorRow{{1920, 1017}, {8, 35, 1904, 974}, {1645, 4, 193, 21}, {1837, 4, 75, 25}}),
    [](const ::testing::TestParamInfo<AnchorRow>& row) {
        return "Client" + std::to_string(row.param.Client.Width) + "x" + std::to_string(row.param.Client.Height);
    });

TEST(AnchoredBounds, EmptyReferenceOrNearSideOnlyMovesNothing) {
    const Rect r{10, 20, 30, 40};
    EXPECT_EQ(AnchoredBounds(r, CaptureAnchors({akRight, akBottom}, r, {0, 300}), {999, 999}), r);
    EXPECT_EQ(AnchoredBounds(r, CaptureAnchors({akRight, akBottom}, r, {300, 0}), {999, 999}), r);
    EXPECT_EQ(AnchoredBounds(r, CaptureAnchors({akLeft, akTop}, r, {300, 300}), {999, 999}), r);
    // Bottom alone keeps the distance to the bottom edge: top moves, height stays.
    EXPECT_EQ(AnchoredBounds(r, CaptureAnchors({akLeft, akBottom}, r, {300, 300}), {400, 500}), (Rect{10, 220, 30, 40}));
}
