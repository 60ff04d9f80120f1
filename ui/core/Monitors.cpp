// Which monitor's density a window follows.
#include "Monitors.h"

#include <algorithm>

#include "Geometry.h"
#include "WindowStates.h"

namespace ui {

namespace {

// Centres in doubled coordinates, so that they stay whole numbers.
bool ContainsDoubled(const Rect& r, std::int64_t x2, std::int64_t y2) {
    // Right and bottom are exclusive, so a centre exactly on the edge two monitors share belongs
    // to one of them only.
    return x2 >= 2LL * r.Left && x2 < 2LL * r.Right() && y2 >= 2LL * r.Top && y2 < 2LL * r.Bottom();
}

bool HasCentreOn(const Rect& monitor, const Rect& window) {
    // Left 1 and width 5 put the centre at 3.5, held here as 7.
    return ContainsDoubled(monitor, 2LL * window.Left + window.Width, 2LL * window.Top + window.Height);
}

std::optional<std::size_t> MonitorUnder(std::span<const Monitor> monitors, const Rect& window) {
    // Where monitors overlap, the first in the list wins.
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (HasCentreOn(monitors[i].Bounds, window)) return i;
    return std::nullopt;
}

std::int64_t Overlap(const Rect& a, const Rect& b) {
    const std::int64_t w = std::min(a.Right(), b.Right()) - std::max(a.Left, b.Left);
    const std::int64_t h = std::min(a.Bottom(), b.Bottom()) - std::max(a.Top, b.Top);
    // Both signs are tested before multiplying, because two negative extents would give a positive
    // area.
    return w > 0 && h > 0 ? w * h : 0;
}

std::optional<std::size_t> MostOverlapped(std::span<const Monitor> monitors, const Rect& window) {
    std::optional<std::size_t> best;
    // Starting at zero with a strict comparison means a merely touching monitor is not chosen, and
    // a tie keeps the earlier one.
    std::int64_t most = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (const std::int64_t o = Overlap(window, monitors[i].Bounds); o > most) most = o, best = i;
    return best;
}

// The window as it would be on `there`, at that monitor's density.
Rect WindowThere(const Placement& p, const Monitor& there, int density) {
    const StateRule rule = RuleOf(p.State);
    const Size client = geometry::ScaleSize(p.Client, there.Density, density);
    // Only the client scales; the frame's borders keep their pixels. A client of 800 in a frame of
    // 816 going from 96 to 144 becomes 1200 in 1216.
    Rect r = p.Frame;
    if (rule.NormalWidth)
        r.Width += client.Width - p.Client.Width;
    else
        r.Left = there.Bounds.Left, r.Width = there.Bounds.Width;
    if (rule.NormalHeight)
        r.Height += client.Height - p.Client.Height;
    else
        r.Top = there.Bounds.Top, r.Height = there.Bounds.Height;
    return r;
}

}  // namespace

std::optional<std::size_t> MonitorForWindow(const Placement& p, int density, std::optional<std::size_t> current) {
    const std::span<const Monitor> monitors = p.Monitors;
    // An index past the end of the list counts as having no current monitor.
    if (current && *current >= monitors.size()) current.reset();
    const std::optional<std::size_t> under = MonitorUnder(monitors, p.Frame);
    if (!current) return under ? under : MostOverlapped(monitors, p.Frame);
    // Tested after the missing-monitor case, so even a minimised window without a current monitor
    // gets one from its frame.
    if (p.State.Minimized) return current;
    if (!under || *under == *current) return current;
    const Monitor& next = monitors[*under];
    if (next.Density == density) return under;
    // Say `next` spans 0 to 1920 at 144, and a 96 window has left 1500, width 816 and client 800.
    // Its centre is 1908, but at width 1216 it would be 2108, off `next`, so the window stays with
    // `current`.
    return HasCentreOn(next.Bounds, WindowThere(p, next, density)) ? under : current;
}

}  // namespace ui
