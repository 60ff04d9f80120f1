#pragma once
// The numbers AnchorForm's main form must show, on every window system it runs on and at any
// density. The tests of each platform's program (Windows under Wine, Linux on Qt) and the
// benchmarks read their expectations from here, so that all are held to the very same
// numbers: this is the only place that knows where the controls belong.
//
// Rectangles are the layer's logical ones (left, top, width, height in the form's client
// area, in device pixels): a size can come out below zero when the window is smaller than
// the margins; how a window system shows such a control is each driver's business.
//
// Plain C++20, no header of any platform: both test suites include it.

#include <array>
#include <cstdint>
#include <ostream>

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

// For test messages: found by argument-dependent lookup, so they live with the types.
inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height;
}
inline std::ostream& operator<<(std::ostream& out, const ClientSize& c) { return out << c.Width << "x" << c.Height; }
inline std::ostream& operator<<(std::ostream& out, const FormLayout& l) {
    return out << "memo " << l.Memo << ", button " << l.Button << ", edit " << l.Edit;
}

// The form as designed: client area and layout at 96 pixels per inch.
inline constexpr int DesignPpi = 96;
inline constexpr ClientSize DesignClient{554, 306};
inline constexpr FormLayout DesignLayout{{8, 35, 538, 263}, {471, 4, 75, 25}, {279, 4, 193, 21}};

// The densities of the common monitor scales: 100, 125, 150, 175 and 200 %.
inline constexpr int CommonPpis[] = {96, 120, 144, 168, 192};

// The program's rounding (MulDiv's): value * newPpi / oldPpi, halves away from zero.
constexpr std::int32_t Scale(std::int32_t value, int newPpi, int oldPpi) {
    const std::int64_t product = static_cast<std::int64_t>(value) * newPpi;
    const std::int64_t half = oldPpi / 2;
    return static_cast<std::int32_t>(product >= 0 ? (product + half) / oldPpi : -((-product + half) / oldPpi));
}

constexpr ClientSize Scale(ClientSize size, int newPpi, int oldPpi) {
    return {Scale(size.Width, newPpi, oldPpi), Scale(size.Height, newPpi, oldPpi)};
}

// A client size given at 96 pixels per inch, the same in inches at `ppi`.
constexpr ClientSize At(int ppi, ClientSize at96) { return Scale(at96, ppi, DesignPpi); }

// Height of a line of Tahoma of `pixels` character height as Windows measures it: the font's
// Windows ascent and descent, each scaled to the font's pixel size and rounded.
constexpr std::int32_t TahomaLineHeightOfPixels(std::int32_t pixels) {
    // usWinAscent 2049 and usWinDescent 423 in 2048 units per em, in Microsoft's Tahoma and Wine's.
    return Scale(2049, pixels, 2048) + Scale(423, pixels, 2048);
}
// The form's font is Tahoma of 11 pixels at 96, so MulDiv(11, ppi, 96) pixels at `ppi`.
constexpr std::int32_t TahomaLineHeight(int ppi) { return TahomaLineHeightOfPixels(Scale(11, ppi, DesignPpi)); }
// The edit sizes itself to its font: a line and a margin of 4 pixels (at 96) above and below.
constexpr std::int32_t EditHeight(int ppi) { return TahomaLineHeight(ppi) + 2 * Scale(4, ppi, DesignPpi); }

// A layout laid out for `fromClient` at `fromPpi`, scaled to `ppi` and anchored to `client`.
// Scaling is by edges (each edge rounded on its own, the size following from them, as
// adjacent controls must stay adjacent), against `fromClient` scaled alike; from there the
// memo stretches with the window and the edit and the button keep their distance from its
// right edge. The edit's height is its font's.
constexpr FormLayout Rescaled(FormLayout from, ClientSize fromClient, int fromPpi, ClientSize client, int ppi) {
    auto scaled = [&](Box b) {
        const std::int32_t left = Scale(b.Left, ppi, fromPpi), top = Scale(b.Top, ppi, fromPpi);
        return Box{left, top, Scale(b.Left + b.Width, ppi, fromPpi) - left, Scale(b.Top + b.Height, ppi, fromPpi) - top};
    };
    const ClientSize reference = Scale(fromClient, ppi, fromPpi);
    Box memo = scaled(from.Memo);
    Box button = scaled(from.Button);
    Box edit = scaled(from.Edit);
    edit.Height = EditHeight(ppi);
    memo.Width += client.Width - reference.Width;
    memo.Height += client.Height - reference.Height;
    button.Left += client.Width - reference.Width;
    edit.Left += client.Width - reference.Width;
    return {memo, button, edit};
}

// Where the anchors put the controls for any client area at a density: the design scaled.
constexpr FormLayout AnchoredLayout(ClientSize client, int ppi) {
    return Rescaled(DesignLayout, DesignClient, DesignPpi, client, ppi);
}

// The form as it opens on a monitor of `ppi`: the design client area scaled, laid out.
constexpr FormLayout DesignLayoutAt(int ppi) { return AnchoredLayout(At(ppi, DesignClient), ppi); }

// Where the anchors put the controls at `ppi` in a form that opened (and was anchored) at
// `openedAt` and then moved to a monitor of `ppi`: a change of density scales the edges from
// the values of the density the anchors were set at, not from the design, so an edge can land
// a pixel away from where a form opened at `ppi` has it (1.25 to 1.75: the memo's top 44 gives
// 62, the design's 35 gives 61). From the design density it is AnchoredLayout.
constexpr FormLayout RescaledLayout(ClientSize client, int ppi, int openedAt) {
    return Rescaled(DesignLayoutAt(openedAt), At(openedAt, DesignClient), openedAt, client, ppi);
}

// One size of the window and what the controls must show for it.
struct Row {
    const char* Name;
    int Ppi;
    ClientSize Client;
    FormLayout Layout;
};

// One window taken through these sizes in this order (given at 96, the same in inches at any
// other density): the layout depends on the size alone, not on the way there, so going below
// the margins and coming back restores the design.
struct Step {
    const char* Name;
    ClientSize At96;
};
inline constexpr Step ResizeStepSizes[] = {
    {"design", {554, 306}},
    {"enlarged", {754, 406}},
    {"shrunk", {300, 200}},
    {"narrower than the edit's margin", {200, 100}},
    // Lower than the memo's top; at 96 as narrow as a sizeable window gets on Windows (room
    // for its caption buttons). Wider at higher densities, where the caption buttons grow.
    {"below the margins", {120, 30}},
    {"back to the design size", {554, 306}},
    {"enlarged again", {754, 406}},
};
inline constexpr std::size_t ResizeStepCount = std::size(ResizeStepSizes);

constexpr std::array<Row, ResizeStepCount> ResizeSteps(int ppi) {
    std::array<Row, ResizeStepCount> rows{};
    for (std::size_t i = 0; i < ResizeStepCount; ++i) {
        const ClientSize client = At(ppi, ResizeStepSizes[i].At96);
        rows[i] = {ResizeStepSizes[i].Name, ppi, client, AnchoredLayout(client, ppi)};
    }
    return rows;
}

// The restored sizes (at 96) the window is given before it is maximised or minimised.
inline constexpr ClientSize BeforeMaximise{600, 350};
inline constexpr ClientSize BeforeMinimise{700, 380};
// Before it is made full screen, maximised on one axis or tiled: 1050 x 600 at 144.
inline constexpr ClientSize BeforeOtherStates{700, 400};

// ---- the oracle checked against numbers worked out by hand ----

// At the design density the table as drawn in the form designer.
inline constexpr Row HandResizeSteps96[] = {
    {"design", 96, {554, 306}, {{8, 35, 538, 263}, {471, 4, 75, 25}, {279, 4, 193, 21}}},
    {"enlarged", 96, {754, 406}, {{8, 35, 738, 363}, {671, 4, 75, 25}, {479, 4, 193, 21}}},
    {"shrunk", 96, {300, 200}, {{8, 35, 284, 157}, {217, 4, 75, 25}, {25, 4, 193, 21}}},
    {"narrower than the edit's margin", 96, {200, 100}, {{8, 35, 184, 57}, {117, 4, 75, 25}, {-75, 4, 193, 21}}},
    {"below the margins", 96, {120, 30}, {{8, 35, 104, -13}, {37, 4, 75, 25}, {-155, 4, 193, 21}}},
    {"back to the design size", 96, {554, 306}, {{8, 35, 538, 263}, {471, 4, 75, 25}, {279, 4, 193, 21}}},
    {"enlarged again", 96, {754, 406}, {{8, 35, 738, 363}, {671, 4, 75, 25}, {479, 4, 193, 21}}},
};

// The design at each common density. Where an edge lands on a half pixel it rounds away from
// zero (546 * 1.25 = 682.5 gives 683), which a truncating oracle gets wrong. The edit's line:
// 14 pixels of Tahoma at 120 are 14 + 3 high, 17 at 144 are 17 + 4, 19 at 168 are 19 + 4.
inline constexpr Row HandDesigns[] = {
    {"design", 96, {554, 306}, {{8, 35, 538, 263}, {471, 4, 75, 25}, {279, 4, 193, 21}}},
    {"design at 125 %", 120, {693, 383}, {{10, 44, 673, 329}, {589, 5, 94, 31}, {349, 5, 241, 27}}},
    {"design at 150 %", 144, {831, 459}, {{12, 53, 807, 394}, {707, 6, 112, 38}, {419, 6, 289, 33}}},
    {"design at 175 %", 168, {970, 536}, {{14, 61, 942, 461}, {824, 7, 132, 44}, {488, 7, 338, 37}}},
    {"design at 200 %", 192, {1108, 612}, {{16, 70, 1076, 526}, {942, 8, 150, 50}, {558, 8, 386, 43}}},
};

// At twice the density everything doubles; the margins stay doubled while resized.
inline constexpr Row HandResizes192[] = {
    {"resized at 192", 192, {1000, 700}, {{16, 70, 968, 614}, {834, 8, 150, 50}, {450, 8, 386, 43}}},
    {"shrunk at 192", 192, {600, 400}, {{16, 70, 568, 314}, {434, 8, 150, 50}, {50, 8, 386, 43}}},
};

// A typo in the oracle or in a hand-worked row shows up at compile time.
constexpr bool OracleAgreesWithTheHandWorkedRows() {
    const auto steps96 = ResizeSteps(96);
    for (std::size_t i = 0; i < ResizeStepCount; ++i)
        if (!(steps96[i].Client == HandResizeSteps96[i].Client && steps96[i].Layout == HandResizeSteps96[i].Layout))
            return false;
    for (const Row& r : HandDesigns)
        if (!(At(r.Ppi, DesignClient) == r.Client && DesignLayoutAt(r.Ppi) == r.Layout)) return false;
    for (const Row& r : HandResizes192)
        if (!(AnchoredLayout(r.Client, r.Ppi) == r.Layout)) return false;
    return true;
}
static_assert(OracleAgreesWithTheHandWorkedRows());
static_assert(EditHeight(96) == 21 && EditHeight(120) == 27 && EditHeight(144) == 33 && EditHeight(168) == 37 &&
              EditHeight(192) == 43);
static_assert(RescaledLayout({1000, 700}, 192, 96) == AnchoredLayout({1000, 700}, 192));
// Opened at 125 % and moved to 175 %, worked by hand from the layout at 125 %.
static_assert(RescaledLayout({970, 536}, 168, 120) == FormLayout{{14, 62, 942, 460}, {825, 7, 131, 43}, {489, 7, 337, 37}});
// Margins of 12 pixels at 150 %, whatever the client size.
static_assert(AnchoredLayout({1050, 600}, 144).Memo == Box{12, 53, 1026, 535});

}  // namespace expectations
