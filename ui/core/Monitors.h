#pragma once
// Which monitor's density a window follows, where the program decides it (Qt): a pure
// function of where the window is, its state, and the monitors with their densities.

#include <cstddef>
#include <optional>
#include <span>

#include "Platform.h"

namespace ui {

// The monitor under the centre of the window, if the window, at the size it would take
// there, still has its centre on it; otherwise `current`, so that a window straddling two
// monitors of different densities cannot flap between them as it grows and shrinks. The size
// there: on an axis the window system sizes (maximised, full screen), the monitor's; on any
// other, the client scaled by the core's rule with the frame kept. A monitor of the density
// the window has is taken at once. A minimised window stays with `current`: where it stood is
// not where it is shown. Without `current` (none yet, or gone): the monitor under the centre,
// else the one the window overlaps most; nothing if it overlaps none.
std::optional<std::size_t> MonitorForWindow(const Placement& placement, int density, std::optional<std::size_t> current);

}  // namespace ui
