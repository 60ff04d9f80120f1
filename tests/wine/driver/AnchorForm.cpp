// AnchorForm.exe under test: started and found, its layout read, the system's density changes sent.
#include "AnchorForm.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "Probe.h"

namespace driver {

RunningForm RunningForm::Start(const std::wstring& exe, std::optional<WORD> showCommand) {
    return Started(LaunchWithProbe(exe, showCommand), exe);
}

// The density question is asked in the callback that runs while the program is still held at its
// entry point, so the simulated monitor is in place before the program's own entry code can
// measure anything.
RunningForm RunningForm::StartOnMonitor(const std::wstring& exe, int ppi, SimulatedSystem system) {
    auto simulate = [ppi, system](const Process& program) { Ask<protocol::SimulateMonitor>(program, ppi, system); };
    return Started(LaunchWithProbe(exe, std::nullopt, simulate), exe);
}

// Takes over the process. If either check below throws, destroying `r` ends the program through
// Process's destructor, so a failed start leaves no program running.
RunningForm RunningForm::Started(Process program, const std::wstring& exe) {
    RunningForm r{std::move(program)};
    r.Form = r.Program.WaitForWindow(L"TForm1");
    if (!r.Form) throw std::runtime_error("no visible TForm1 window from " + Narrow(exe) + HowItEnded(r.Program));
    // The controls come right after the form, before it is shown; the barrier makes sure
    // the program has done its start-up.
    Answers(r.Form);
    const std::vector<HWND> children = Children(r.Form);
    if (children.size() != 3) throw std::runtime_error("the form has " + std::to_string(children.size()) + " child windows, not 3");
    // The controls are told apart by position alone, not by class. A change in the form's z-order
    // would put the wrong handle in a field without failing the count above.
    r.Memo = children[0];
    r.Button = children[1];
    r.Edit = children[2];
    return r;
}

// A program that has already ended gives its exit code at once, with no close request sent.
// Nothing is returned when it outlasts the wait; it then keeps running until the Process is
// destroyed.
std::optional<DWORD> RunningForm::Close() {
    if (!Program.Running()) return Program.WaitForExit(0ms);
    RequestClose(Form);
    return Program.WaitForExit();
}

std::ostream& operator<<(std::ostream& out, const Layout& l) {
    return out << "{memo " << l.Memo << ", button " << l.Button << ", edit " << l.Edit << "}";
}

// Only sizes are clamped, so a control with Left 40 and Width -8 becomes Left 40 and Width 0. The
// layout comes in by value, which leaves the caller's copy as it was.
Layout Shown(Layout logical) {
    for (Bounds* b : {&logical.Memo, &logical.Button, &logical.Edit}) {
        b->Width = std::max(b->Width, LONG{0});
        b->Height = std::max(b->Height, LONG{0});
    }
    return logical;
}

Layout FromShared(const expectations::FormLayout& layout) {
    auto bounds = [](const expectations::Box& b) { return Bounds{b.Left, b.Top, b.Width, b.Height}; };
    return {bounds(layout.Memo), bounds(layout.Button), bounds(layout.Edit)};
}

Layout ExpectedLayout(Extent client, int ppi) {
    return Shown(FromShared(expectations::AnchoredLayout({client.Width, client.Height}, ppi)));
}

Extent FromShared(expectations::ClientSize size) { return {size.Width, size.Height}; }

Layout CurrentLayout(const RunningForm& running) {
    return {BoundsInParent(running.Memo), BoundsInParent(running.Button), BoundsInParent(running.Edit)};
}

bool SendDensityChange(const RunningForm& running, int ppi, const RECT& suggested) {
    // WM_DPICHANGED carries the horizontal and vertical density in the two words of its wParam,
    // and both are the same here: 144 gives 0x00900090.
    const WORD density = static_cast<WORD>(ppi);
    const LPARAM placed = Ask<protocol::PlaceRectangle>(running.Program, suggested).Address;
    return SendBounded(running.Form, WM_DPICHANGED, MAKEWPARAM(density, density), placed).has_value();
}

bool MoveToMonitor(const RunningForm& running, int ppi, const RECT& suggested, SimulatedSystem system) {
    Ask<protocol::SimulateMonitor>(running.Program, ppi, system);
    return SendDensityChange(running, ppi, suggested);
}

// Width and height are scaled rather than the right and bottom edges, so the position has no
// effect on the rounding. MulDiv rounds to nearest: a width of 801 from 96 to 144 is 1201.5 and
// becomes 1202.
RECT ScaledRect(const RECT& outer, int newPpi, int oldPpi) {
    return {outer.left, outer.top, outer.left + MulDiv(outer.right - outer.left, newPpi, oldPpi),
            outer.top + MulDiv(outer.bottom - outer.top, newPpi, oldPpi)};
}

RECT ScaledWindowRect(HWND form, int newPpi, int oldPpi) {
    RECT outer{};
    GetWindowRect(form, &outer);
    return ScaledRect(outer, newPpi, oldPpi);
}

// The frame, outer size less client size, keeps its present pixels and only the client area is
// scaled. An 816 wide window with an 800 wide client going from 96 to 144 gets 816 - 800 + 1200 =
// 1216, where ScaledWindowRect gives 1224.
RECT SuggestedRect(HWND form, int newPpi, int oldPpi) {
    const Bounds outer = WindowBounds(form);
    const Extent client = ClientSize(form);
    const Extent scaled = FromShared(expectations::Scale(expectations::ClientSize{client.Width, client.Height}, newPpi, oldPpi));
    return {outer.Left, outer.Top, outer.Left + outer.Width - client.Width + scaled.Width,
            outer.Top + outer.Height - client.Height + scaled.Height};
}

LONG MeasuredTahomaLineHeight(int ppi) {
    // A negative height asks for the character height without internal leading, while the tmHeight
    // returned below includes it. At 144 the request is -17, as 16.5 rounds up.
    HFONT font = CreateFontW(-MulDiv(11, ppi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The font must be out of the device context before it is deleted, as GDI does not delete an
    // object that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return metrics.tmHeight;
}

}  // namespace driver
