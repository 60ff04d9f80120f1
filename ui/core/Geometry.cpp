#include "Geometry.h"

#include <cstdlib>

namespace ui::geometry {

std::int32_t MulDiv(std::int32_t value, std::int32_t numerator, std::int32_t denominator) {
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t den = denominator;
    // Round half away from zero: add half the divisor in the product's direction.
    const bool negative = (product < 0) != (den < 0);
    const std::int64_t half = std::llabs(den) / 2;
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(den);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

Rect ScaleBounds(const Rect& b, int newPpi, int oldPpi) {
    const std::int32_t left = MulDiv(b.Left, newPpi, oldPpi);
    const std::int32_t top = MulDiv(b.Top, newPpi, oldPpi);
    const std::int32_t right = MulDiv(b.Right(), newPpi, oldPpi);
    const std::int32_t bottom = MulDiv(b.Bottom(), newPpi, oldPpi);
    return {left, top, right - left, bottom - top};
}

Size ScaleSize(const Size& s, int newPpi, int oldPpi) {
    return {MulDiv(s.Width, newPpi, oldPpi), MulDiv(s.Height, newPpi, oldPpi)};
}

std::int32_t EditAutoHeight(std::int32_t textHeight, int ppi) {
    return textHeight + 2 * MulDiv(4, ppi, DesignPixelsPerInch);
}

AnchorCapture CaptureAnchors(TAnchors anchors, const Rect& bounds, const Size& client) {
    AnchorCapture c;
    c.Anchors = anchors;
    c.Reference = client;
    c.Horizontal = anchors.Contains(akLeft) ? bounds.Width : bounds.Left;
    c.Vertical = anchors.Contains(akTop) ? bounds.Height : bounds.Top;
    return c;
}

Rect AnchoredBounds(const Rect& current, const AnchorCapture& c, const Size& client) {
    Rect r = current;
    if (c.Reference.Width == 0 || c.Reference.Height == 0) return r;
    if (c.Anchors.Contains(akRight)) {
        const std::int32_t distance = c.Reference.Width - c.Horizontal;
        if (c.Anchors.Contains(akLeft))
            r.Width = client.Width - distance;
        else
            r.Left = client.Width - distance;
    }
    if (c.Anchors.Contains(akBottom)) {
        const std::int32_t distance = c.Reference.Height - c.Vertical;
        if (c.Anchors.Contains(akTop))
            r.Height = client.Height - distance;
        else
            r.Top = client.Height - distance;
    }
    return r;
}

}  // namespace ui::geometry
