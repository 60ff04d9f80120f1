#pragma once
// AnchorForm.exe, the program under test: its form and controls, the layout they show held
// to the shared oracle (tests/shared/Expectations.h), and the system's density changes.

#include <windows.h>

#include <iosfwd>
#include <optional>
#include <string>

#include "Probe.h"
#include "Process.h"
#include "Windows.h"
#include "shared/Expectations.h"

namespace driver {

// The main form and its three controls, in their z-order (which is their tab order).
struct RunningForm {
    Process Program;
    HWND Form = nullptr;
    HWND Memo = nullptr;
    HWND Button = nullptr;
    HWND Edit = nullptr;

    // Starts the program and waits until its form is up with its controls.
    static RunningForm Start(const std::wstring& exe, std::optional<WORD> showCommand = std::nullopt);
    // The same, on a simulated monitor of `ppi`, on the simulated Windows `system`, from the
    // program's entry point on.
    static RunningForm StartOnMonitor(const std::wstring& exe, int ppi, SimulatedSystem system);
    // Closes the form as a user would and returns the exit code, if it ended in time.
    std::optional<DWORD> Close();

private:
    static RunningForm Started(Process program, const std::wstring& exe);
};

struct Layout {
    Bounds Memo, Button, Edit;
    friend bool operator==(const Layout&, const Layout&) = default;
};
std::ostream& operator<<(std::ostream& out, const Layout& l);

// What the window manager shows for such a layout: a size below zero as zero.
Layout Shown(Layout logical);
// A row of the expectations both platforms share, in this driver's terms.
Layout FromShared(const expectations::FormLayout& layout);
// What the window manager must show for a client area at a density: the shared oracle's
// layout (tests/shared/Expectations.h), as shown.
Layout ExpectedLayout(Extent client, int ppi);
Extent FromShared(expectations::ClientSize size);
// The controls' rectangles in the form's client area now.
Layout CurrentLayout(const RunningForm& running);

// Tells the form that it is now on a monitor of `ppi` pixels per inch, as the system does:
// WM_DPICHANGED with a suggested window rectangle in screen coordinates, written into the
// program's memory first (the message carries a pointer). True when it was handled in time.
bool SendDensityChange(const RunningForm& running, int ppi, const RECT& suggested);
// The same for a move to another simulated monitor: the program sees the new density while
// it handles the message, as the system shows it.
bool MoveToMonitor(const RunningForm& running, int ppi, const RECT& suggested, SimulatedSystem system);
// The rectangle the system suggests when a normal window moves from a monitor of `oldPpi` to
// one of `newPpi`: where it is, its client area the same in inches.
RECT SuggestedRect(HWND form, int newPpi, int oldPpi);
// The same where the system scales the whole window rectangle, frame and all, as it does
// for a window whose frame it does not scale itself: ScaledRect of the window's rectangle.
RECT ScaledWindowRect(HWND form, int newPpi, int oldPpi);
// A window rectangle scaled so: where it is, its width and height scaled.
RECT ScaledRect(const RECT& outer, int newPpi, int oldPpi);

// Height of a line of the form's font (Tahoma, 11 pixels at the design density scaled to `ppi`)
// as this machine's GDI measures it: a measurement to hold the shared oracle's line height against.
LONG MeasuredTahomaLineHeight(int ppi);

}  // namespace driver
