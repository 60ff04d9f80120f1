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
constexpr Rect EmptyIfNegative(const Rect& bounds) {
    return {bounds.Left, bounds.Top, bounds.Width < 0 ? 0 : bounds.Width, bounds.Height < 0 ? 0 : bounds.Height};
}

// A client size as a window is given it: below zero (a window system's proposal smaller than
// the window's frame) it is empty.
constexpr Size EmptyIfNegative(const Size& client) {
    return {client.Width < 0 ? 0 : client.Width, client.Height < 0 ? 0 : client.Height};
}

// What a control keeps of the moment its anchors were captured: the parent's client size then
// and, per axis, the value that relayout keeps distance from. The anchors themselves are the
// control's; a density change scales the capture.
struct AnchorCapture {
    Size Reference;
    std::int32_t Horizontal = 0; // width if anchored left and right, left if right alone
    std::int32_t Vertical = 0;   // height if anchored top and bottom, top if bottom alone
    friend bool operator==(const AnchorCapture&, const AnchorCapture&) = default;
};

AnchorCapture AnchorCaptureOf(TAnchors anchors, const Rect& bounds, const Size& client);

// The bounds an anchored control takes for a parent client size, computed from its capture
// alone (never from the previous layout). Per axis: anchored to the far side, the control
// keeps its distance from the far edge, stretching if it is anchored to the near side too and
// moving if not; anchored to the near side alone, or to neither side, it keeps its place and
// size on that axis. A reference of zero width or height (a parent that had no area when the
// anchors were captured) gives no distance to keep: the control moves on neither axis until
// its anchors are captured again.
Rect AnchoredBounds(const Rect& current, TAnchors anchors, const AnchorCapture& capture, const Size& client);

}  // namespace ui::geometry
