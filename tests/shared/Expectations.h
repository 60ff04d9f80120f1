#pragma once
// The numbers AnchorForm's main form must show, on every window system it runs on. The tests
// of each platform's program (Windows under Wine, Linux on Qt) read their expectations from
// here, so that the two are held to the very same numbers.
//
// Rectangles are the layer's logical ones (left, top, width, height in the form's client
// area, in device pixels): a size can come out below zero when the window is smaller than
// the margins; how a window system shows such a control is each driver's business.
//
// Plain C++20, no header of any platform: both test suites include it.

#include <cstdint>

namespace expectations {

struct Box {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    friend constexpr bool operator==(const Box&, const Box&) = default;
};

// The three controls in creation order, which is also their tab order.
struct FormLayout {
    Box Memo, Button, Edit;
    friend constexpr bool operator==(const FormLayout&, const FormLayout&) = default;
};

struct ClientSize {
    std::int32_t Width = 0, Height = 0;
    friend constexpr bool operator==(const ClientSize&, const ClientSize&) = default;
};

// The form as designed: client area and layout at 96 pixels per inch.
inline constexpr int DesignPpi = 96;
inline constexpr ClientSize DesignClient{554, 306};

// Height of a line of the form's font (Tahoma, 11 pixels at 96) as Windows measures it: the
// font's Windows ascent and descent, each rounded. The edit sizes itself to it.
constexpr std::int32_t TahomaLineHeight(int ppi) {
    // usWinAscent 2049 and usWinDescent 423 in 2048 units per em, in Microsoft's Tahoma and Wine's.
    const std::int32_t pixels = (11 * ppi + DesignPpi / 2) / DesignPpi;
    return (2049 * pixels + 1024) / 2048 + (423 * pixels + 1024) / 2048;
}
// A line and a margin of 4 pixels (at 96) above and below.
constexpr std::int32_t EditHeight(int ppi) { return TahomaLineHeight(ppi) + 2 * ((4 * ppi + DesignPpi / 2) / DesignPpi); }

// One size of the window and what the controls must show for it.
struct Row {
    const char* Name;
    int Ppi;
    ClientSize Client;
    FormLayout Layout;
};

// One window at 96 pixels per inch taken through these sizes in this order: the layout depends
// on the size alone, not on the way there, so going below the margins and coming back
// restores the design.
inline constexpr Row ResizeSteps96[] = {
    {"design", 96, {554, 306}, {{8, 35, 538, 263}, {471, 4, 75, 25}, {279, 4, 193, 21}}},
    {"enlarged", 96, {754, 406}, {{8, 35, 738, 363}, {671, 4, 75, 25}, {479, 4, 193, 21}}},
    {"shrunk", 96, {300, 200}, {{8, 35, 284, 157}, {217, 4, 75, 25}, {25, 4, 193, 21}}},
    {"narrower than the edit's margin", 96, {200, 100}, {{8, 35, 184, 57}, {117, 4, 75, 25}, {-75, 4, 193, 21}}},
    // As narrow as a sizeable window gets on Windows (room for its caption buttons), and lower
    // than the memo's top.
    {"below the margins", 96, {120, 30}, {{8, 35, 104, -13}, {37, 4, 75, 25}, {-155, 4, 193, 21}}},
    {"back to the design size", 96, {554, 306}, {{8, 35, 538, 263}, {471, 4, 75, 25}, {279, 4, 193, 21}}},
    {"enlarged again", 96, {754, 406}, {{8, 35, 738, 363}, {671, 4, 75, 25}, {479, 4, 193, 21}}},
};

// At twice the density everything doubles, the font too; the margins stay doubled while the
// window is resized there.
inline constexpr Row ResizeSteps192[] = {
    {"design, doubled", 192, {1108, 612}, {{16, 70, 1076, 526}, {942, 8, 150, 50}, {558, 8, 386, 43}}},
    {"resized at 192", 192, {1000, 700}, {{16, 70, 968, 614}, {834, 8, 150, 50}, {450, 8, 386, 43}}},
    {"shrunk at 192", 192, {600, 400}, {{16, 70, 568, 314}, {434, 8, 150, 50}, {50, 8, 386, 43}}},
};

// MulDiv's rounding: half away from zero.
constexpr std::int32_t Scale(std::int32_t value, int newPpi, int oldPpi) {
    const std::int64_t product = static_cast<std::int64_t>(value) * newPpi;
    const std::int64_t half = oldPpi / 2;
    return static_cast<std::int32_t>(product >= 0 ? (product + half) / oldPpi : -((-product + half) / oldPpi));
}

// Where the anchors put the controls for any client area at a density (a maximised window's,
// say): the design scaled by edges, the memo stretching with the window, the edit and the
// button keeping their distance from its right edge.
constexpr FormLayout AnchoredLayout(ClientSize client, int ppi) {
    auto scaled = [ppi](Box b) {
        const std::int32_t left = Scale(b.Left, ppi, DesignPpi), top = Scale(b.Top, ppi, DesignPpi);
        return Box{left, top, Scale(b.Left + b.Width, ppi, DesignPpi) - left, Scale(b.Top + b.Height, ppi, DesignPpi) - top};
    };
    const ClientSize reference{Scale(DesignClient.Width, ppi, DesignPpi), Scale(DesignClient.Height, ppi, DesignPpi)};
    Box memo = scaled(ResizeSteps96[0].Layout.Memo);
    Box button = scaled(ResizeSteps96[0].Layout.Button);
    Box edit = scaled(ResizeSteps96[0].Layout.Edit);
    edit.Height = EditHeight(ppi);
    memo.Width += client.Width - reference.Width;
    memo.Height += client.Height - reference.Height;
    button.Left += client.Width - reference.Width;
    edit.Left += client.Width - reference.Width;
    return {memo, button, edit};
}

// The table agrees with the rule it illustrates; a typo in either shows up at compile time.
constexpr bool TableFollowsTheRule() {
    for (const Row& r : ResizeSteps96)
        if (!(AnchoredLayout(r.Client, r.Ppi) == r.Layout)) return false;
    for (const Row& r : ResizeSteps192)
        if (!(AnchoredLayout(r.Client, r.Ppi) == r.Layout)) return false;
    return true;
}
static_assert(TableFollowsTheRule());
static_assert(EditHeight(96) == 21 && EditHeight(192) == 43);

}  // namespace expectations
