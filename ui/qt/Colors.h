#pragma once
// The layer's colours on Qt palettes.

#include <QPalette>
#include <QWidget>

#include "ui/core/Types.h"

namespace ui::qt {

// A system colour (clBtnFace, clWindow, ...) leaves the style's own, which is what the system
// colour stands for; an RGB value (0x00BBGGRR) replaces it.
inline void SetBackground(QWidget& widget, QPalette::ColorRole role, TColor color) {
    const auto value = static_cast<std::uint32_t>(color);
    if ((value & 0xFF000000u) == 0xFF000000u) return;
    QPalette palette = widget.palette();
    palette.setColor(role, QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                                  static_cast<int>((value >> 16) & 0xFF)));
    widget.setPalette(palette);
    if (role == QPalette::Window) widget.setAutoFillBackground(true);
}

}  // namespace ui::qt
