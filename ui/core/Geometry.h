#pragma once
// Pure layout arithmetic: density scaling and anchoring. Values in, values out; no state.

#include <cstdint>

#include "Types.h"

namespace ui::geometry {

// value * numerator / denominator, rounded to the nearest integer; halves round away from zero
// (the classic MulDiv rule). Computed in 64 bits, so no intermediate overflow.
std::int32_t MulDiv(std::int32_t value, std::int32_t numerator, std::int32_t denominator);

// Scales a rectangle by edges: left/top and right/bottom are scaled and rounded independently,
// and the size follows from the scaled edges, so adjacent controls stay adjacent.
Rect ScaleBounds(const Rect& bounds, int newDensity, int oldDensity);

Size ScaleSize(const Size& size, int newDensity, int oldDensity);

// Height of a single-line edit that sizes itself to its font: the font's text height plus
// four pixels of border and padding above and below at design density.
std::int32_t EditAutoHeight(std::int32_t textHeight, int density);

// A control's bounds as a window system shows them: a size below zero (a window smaller than
// the margins) shows as empty. The layout itself keeps the negative size.
constexpr Rect Shown(const Rect& bounds) {
    return {bounds.Left, bounds.Top, bounds.Width < 0 ? 0 : bounds.Width, bounds.Height < 0 ? 0 : bounds.Height};
}

// A client size as a window is given it: below zero (a window system's proposal smaller than
// the window's frame) it is empty.
constexpr Size Shown(const Size& client) {
    return {client.Width < 0 ? 0 : client.Width, client.Height < 0 ? 0 : client.Height};
}

// What a control remembers when its anchors are set: the parent's client size at that moment
// and, per axis, the value that relayout keeps distance from. A density change scales both.
struct AnchorCapture {
    TAnchors Anchors = DefaultAnchors;
    // The parent's client size when the anchors were set, scaled by each density change
    // since: then a size the parent need never have had.
    Size Reference;
    std::int32_t Horizontal = 0; // width if anchored left and right, left if right alone
    std::int32_t Vertical = 0;   // height if anchored top and bottom, top if bottom alone
    friend bool operator==(const AnchorCapture&, const AnchorCapture&) = default;
};

AnchorCapture AnchorCaptureOf(TAnchors anchors, const Rect& bounds, const Size& client);

// The bounds an anchored control takes for a parent client size, computed from its capture
// alone (never from the previous layout). A capture with an empty reference moves nothing.
Rect AnchoredBounds(const Rect& current, const AnchorCapture& capture, const Size& client);

}  // namespace ui::geometry
