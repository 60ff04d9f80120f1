#pragma once
// The layer's colours on Qt palettes: a window's background.

#include <QPalette>
#include <QWidget>

#include "ui/core/Types.h"

namespace ui::qt {

// A system colour (clBtnFace, clWindow, ...) leaves the style's own, which is what the system
// colour stands for; an RGB value (0x00BBGGRR) replaces it.
inline void SetBackground(QWidget& widget, TColor color) {
    const ColorParts parts = Decode(color);
    if (parts.System) return;
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(parts.Red, parts.Green, parts.Blue));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace ui::qt
