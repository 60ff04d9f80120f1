#pragma once
// What a window's state means to its form's layout: the one table every binding's reports go
// through. Plain values: no window system here.

#include "Platform.h"

namespace ui {

// Per state: whether the form is laid out for the size the window reports in it, and on which
// axes that size is the window's normal size (the client size it has, and keeps in inches
// across density changes, in its normal state). An axis the window system sizes itself
// (maximised on it, full screen) is laid out for, but is not the normal size.
struct StateRule {
    bool LaidOut = true;
    bool NormalWidth = true;
    bool NormalHeight = true;
    constexpr bool Normal() const { return LaidOut && NormalWidth && NormalHeight; }
};

// | state                                   | laid out | normal width | normal height |
// | normal                                  | yes      | yes          | yes           |
// | minimised, over anything                | no: keeps the normal size's layout |   |
// | maximised                               | yes      | no           | no            |
// | maximised vertically only               | yes      | yes          | no            |
// | maximised horizontally only             | yes      | no           | yes           |
// | tiled: as maximised on each axis it is tiled on                                 |
// | full screen, over anything              | yes      | no           | no            |
// | any other (Other), over anything        | yes      | no           | no            |
// A state the table does not name is the window system's to size, as full screen is: the
// layout follows it, and it never becomes the normal size.
constexpr StateRule RuleOf(const WindowState& s) {
    if (s.Minimized) return {false, false, false};
    if (s.FullScreen || s.Other) return {true, false, false};
    return {true, !s.MaximizedHorizontally && !s.TiledHorizontally, !s.MaximizedVertically && !s.TiledVertically};
}

}  // namespace ui
