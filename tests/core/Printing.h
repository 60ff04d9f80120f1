#pragma once
// How the core's value types read in test output: as numbers, not as dumps of their bytes.
// GoogleTest finds these by argument-dependent lookup.

#include <ostream>

#include "ui/core/Geometry.h"
#include "ui/core/Types.h"

namespace ui {

inline void PrintTo(const Size& s, std::ostream* out) { *out << s.Width << "x" << s.Height; }
inline void PrintTo(const Rect& r, std::ostream* out) { *out << "(" << r.Left << ", " << r.Top << ", " << r.Width << "x" << r.Height << ")"; }


namespace geometry {
inline void PrintTo(const AnchorCapture& c, std::ostream* out) {
    *out << "against " << c.Reference.Width << "x" << c.Reference.Height << ", kept " << c.Horizontal << ", " << c.Vertical;
}
}  // namespace geometry

}  // namespace ui
