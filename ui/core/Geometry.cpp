// Layout arithmetic: density scaling and anchoring.
#include "Geometry.h"

#include <cstdlib>

namespace ui::geometry {

// The denominator must not be zero, and the rounded quotient has to fit 32 bits, since the final
// cast does not check it.
std::int32_t MulDiv(std::int32_t value, std::int32_t numerator, std::int32_t denominator) {
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t den = denominator;
    // Round half away from zero: add half the divisor in the product's direction.
    const bool negative = (product < 0) != (den < 0);
    const std::int64_t half = std::llabs(den) / 2;
    // Dividing magnitudes avoids truncation toward zero skewing negative values: for -5 * 144 /
    // 96, (720 + 48) / 96 is 8, returned as -8.
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(den);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

Rect ScaleBounds(const Rect& b, int newDensity, int oldDensity) {
    const std::int32_t left = MulDiv(b.Left, newDensity, oldDensity);
    const std::int32_t top = MulDiv(b.Top, newDensity, oldDensity);
    const std::int32_t right = MulDiv(b.Right(), newDensity, oldDensity);
    const std::int32_t bottom = MulDiv(b.Bottom(), newDensity, oldDensity);
    // Left 5 and width 5 from 96 to 144 give edges 8 and 15, so width 7. Scaling the width itself
    // would give 8 and overlap a neighbour starting at 10, which lands on 15.
    return {left, top, right - left, bottom - top};
}

Size ScaleSize(const Size& s, int newDensity, int oldDensity) {
    return {MulDiv(s.Width, newDensity, oldDensity), MulDiv(s.Height, newDensity, oldDensity)};
}

std::int32_t EditAutoHeight(std::int32_t textHeight, int density) {
    // The text height is already in pixels at `density`. Padding is rounded before doubling, so
    // above and below stay equal.
    return textHeight + 2 * MulDiv(4, density, DesignDensity);
}

AnchorCapture AnchorCaptureOf(TAnchors anchors, const Rect& bounds, const Size& client) {
    // With the near side alone a size is stored too, but AnchorAxis ignores it.
    return {client, anchors.Contains(akLeft) ? bounds.Width : bounds.Left, anchors.Contains(akTop) ? bounds.Height : bounds.Top};
}

namespace {
// One axis of AnchoredBounds.
void AnchorAxis(bool nearSide, bool farSide, std::int32_t reference, std::int32_t kept, std::int32_t client,
                std::int32_t& position, std::int32_t& extent) {
    if (!farSide) return;
    // Reference 400 and kept 300 leave 100; a client of 500 gives 400, one of 50 gives -50.
    const std::int32_t distance = reference - kept;
    (nearSide ? extent : position) = client - distance;
}
}  // namespace

Rect AnchoredBounds(const Rect& current, TAnchors anchors, const AnchorCapture& c, const Size& client) {
    // Whatever AnchorAxis leaves alone keeps its current value.
    Rect r = current;
    if (c.Reference.Width == 0 || c.Reference.Height == 0) return r;
    AnchorAxis(anchors.Contains(akLeft), anchors.Contains(akRight), c.Reference.Width, c.Horizontal, client.Width, r.Left,
               r.Width);
    AnchorAxis(anchors.Contains(akTop), anchors.Contains(akBottom), c.Reference.Height, c.Vertical, client.Height, r.Top,
               r.Height);
    return r;
}

}  // namespace ui::geometry
