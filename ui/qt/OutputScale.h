#pragma once
// A window drawn again at its output's scale when that scale changes under it (Wayland).
//
// Qt 6.4's Wayland plugin gives a window its buffer scale when it makes the window's platform
// window and when the window enters another output, never when the output it is on changes its
// scale: the screen learns the new scale (QScreen::devicePixelRatio), the window goes on
// drawing at the old one, which the compositor then shows enlarged or reduced.

#include "ui/core/Platform.h"

class QWidget;

namespace ui::qt {

// On Wayland, while `window` (a top-level widget whose native window exists) lives: whenever it
// draws at another scale than its screen's while the compositor shows it, its platform window is
// made again at the screen's scale, the form told first (`events.NativeRemade`). The widgets
// (text, caret, selection, focus) and the window's states stay. Elsewhere this does nothing.
void FollowOutputScale(QWidget& window, IFormEvents& events);

}  // namespace ui::qt
