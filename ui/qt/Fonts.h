#pragma once
// The form's font as Qt draws it.

#include <QFont>

#include "ui/core/Platform.h"

namespace ui::qt {

// A font of the family the form names, at its pixel height. A family fontconfig does not
// know is looked for where Debian keeps Wine's fonts (Tahoma among them); failing that,
// Qt's own substitute stands in.
QFont MakeFont(const FontParams& params);

// Height in pixels of a line of text in the font, measured the way Windows measures it: the
// font's Windows ascent and descent (its OS/2 table), each rounded to pixels. Qt follows the
// typographic metrics where a font asks for them (Wine's Tahoma does), which gives a shorter
// line; the layer sizes controls by this number, and must size them as on Windows.
std::int32_t LineHeight(const QFont& font);

}  // namespace ui::qt
