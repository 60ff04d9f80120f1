#pragma once
// Drives a Windows program from outside, as a user or an automation tool would: starts it
// as a separate process, finds its windows, reads and changes them through the window
// manager, and stops it. Every wait is bounded; nothing here outlives the test that made it.

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <iosfwd>
#include <utility>
#include <vector>

#include "shared/Expectations.h"
#include "shared/Wait.h"
#include "shared/Utf16.h"
#include "shared/WinePath.h"

namespace driver {

using namespace std::chrono_literals;
using polling::Duration;
using polling::kPatience;
using polling::WaitUntil;
using utf16::Narrow;
using winepath::WinePath;
using utf16::Widen;

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE h) : h_(h) {}
    UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.h_, nullptr));
        return *this;
    }
    ~UniqueHandle() { Reset(); }
    void Reset(HANDLE h = nullptr) {
        if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
        h_ = h;
    }
    HANDLE Get() const { return h_; }
    explicit operator bool() const { return h_ && h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_ = nullptr;
};

// A program under test. Ends it by its process handle if the test has not closed it.
class Process {
public:
    // Starts `exe`; with a show command, passes it the way a launcher does (STARTUPINFO).
    // `beforeItRuns` gets the process before its first instruction, while it is suspended.
    static Process Launch(const std::wstring& exe, std::optional<WORD> showCommand = std::nullopt,
                          const std::function<void(const Process&)>& beforeItRuns = {});
    Process() = default;  // no process
    Process(Process&&) = default;
    Process& operator=(Process&&) = default;
    ~Process();

    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_.Get(); }
    bool Running() const;
    // The exit code once the process has ended within `limit`; nothing if it still runs.
    std::optional<DWORD> WaitForExit(Duration limit = kPatience) const;
    // Ends the process if it still runs; used when a test gives up on it.
    void Kill();

    // Top-level windows of this process, in z-order.
    std::vector<HWND> TopLevelWindows() const;
    // The first top-level window of this process with the class, once it exists (and is
    // visible, when asked for).
    HWND WaitForWindow(std::wstring_view className, bool visible = true, Duration limit = kPatience) const;

private:
    UniqueHandle process_;
    UniqueHandle thread_;
    DWORD id_ = 0;
};

// What the program holds, for finding leaks: its live blocks on the C runtime's heap and the
// GDI objects and device contexts it made and has not given back, counted inside it by the
// probe, and its windows, read from outside. Under Wine the process's private memory also
// holds the window system's own allocations, so it is shown for reference and never checked.
struct Holdings {
    std::int64_t HeapBlocks = 0, HeapBytes = 0;
    std::int64_t GdiObjects = 0, DeviceContexts = 0;  // counted from StartCounting on
    std::int64_t Windows = 0;                         // its top-level windows and all their descendants
    std::size_t PrivateBytes = 0;                     // the whole process's commit charge
};
// Starts counting the GDI objects and device contexts the program makes; fails naming a
// function the program imports to make them that the probe cannot count.
void StartCounting(const Process& program);
Holdings HoldingsOf(const Process& program);
// What grew from `before` to `after`, one line each; empty when nothing did. Bytes on the
// heap may move by up to `heapSlack` with the same blocks (a buffer reallocated in place).
std::vector<std::string> Grown(const Holdings& before, const Holdings& after, std::int64_t heapSlack = 16 * 1024);
std::ostream& operator<<(std::ostream& out, const Holdings& h);

// ---- reading windows of another process ----

std::wstring ClassName(HWND window);
// The text as the window's own procedure reports it (WM_GETTEXT), which is what an edit
// control holds, unlike the caption kept by the window manager.
std::wstring Text(HWND window);
LONG_PTR Style(HWND window);
LONG_PTR ExStyle(HWND window);
// Child windows in z-order (GW_CHILD, then GW_HWNDNEXT).
std::vector<HWND> Children(HWND parent);

// A rectangle as left, top, width, height: the way the program states its layout.
struct Bounds {
    LONG Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};
std::ostream& operator<<(std::ostream& out, const Bounds& b);
struct Extent {
    LONG Width = 0, Height = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};
std::ostream& operator<<(std::ostream& out, const Extent& e);

// A child's window rectangle in its parent's client coordinates.
Bounds BoundsInParent(HWND child);
Extent ClientSize(HWND window);
Bounds WindowBounds(HWND window);

// The thread's focus and active window, as the window manager sees them.
GUITHREADINFO GuiThreadInfo(HWND windowOfThread);
HWND Focus(HWND windowOfThread);

// Reading from inside the program, through the probe DLL the driver loads into it: what
// Wine does not pass between processes, or what only means something in the process that
// owns it. The font a window uses, if it has one other than the system's:
std::optional<LOGFONTW> FontOf(const Process& owner, HWND window);
// Whether an icon static shows the system's error icon.
bool ShowsErrorIcon(const Process& owner, HWND iconStatic);

// A second monitor, simulated inside the program: from now on its windows are on a monitor
// of `ppi` pixels per inch (GetDpiForWindow), while the system's density stays the prefix's.
void SimulateMonitor(const Process& program, int ppi);
// The program's requests for a frame drawn at its monitor's density
// (EnableNonClientDpiScaling), answered by Wine.
struct ScaledFrameRequests {
    std::int64_t Count = 0;
    HWND LastWindow = nullptr;
    bool LastAnswer = false;
};
ScaledFrameRequests ScaledFrameRequested(const Process& program);

// Whether the window's thread handles a message within `limit`; also a barrier: every
// message the thread took before this one is done when it answers.
bool Answers(HWND window, Duration limit = kPatience);
// Sends with a bound; nothing if the window did not answer in time.
std::optional<LRESULT> SendBounded(HWND window, UINT message, WPARAM w, LPARAM l, Duration limit = kPatience);

// ---- changing windows of another process ----

// Sizes the window so that its client area is `client`, by the frame it has now; waits
// until the window has taken it (or the size the system allows instead) and the program
// has handled it.
void SetClientSize(HWND window, Extent client);
// Moves and sizes the window's outer rectangle, and waits as SetClientSize does.
void SetWindowBounds(HWND window, const RECT& outer);
// Maximise, minimise or restore through the system menu command, as a user would.
void SystemCommand(HWND window, WPARAM command);
// Presses and releases keys as real input to the foreground window; `shift` holds Shift.
void PressKey(WORD virtualKey, bool shift = false);
// Brings the window to the foreground, so that real input goes to it.
void Activate(HWND window);
// Asks the window to close (WM_CLOSE), without waiting.
void RequestClose(HWND window);

// ---- the program's own error box ----

struct ErrorBox {
    HWND Window = nullptr;
    std::wstring Caption;
    std::wstring Text;
    std::vector<HWND> Buttons;
    bool HasErrorIcon = false;
};
// The modal message box of the process, once it is shown.
std::optional<ErrorBox> WaitForErrorBox(const Process& process, Duration limit = kPatience);
// Presses the box's OK button, as a click would.
void PressOk(const ErrorBox& box);

}  // namespace driver

// ---- AnchorForm.exe, the program under test ----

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
    // The same, on a simulated monitor of `ppi` from the program's first instruction on.
    static RunningForm StartOnMonitor(const std::wstring& exe, int ppi);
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
// WM_DPICHANGED with a suggested window rectangle in screen coordinates. The message carries
// a pointer, so the rectangle is written into the program's own memory first. True when the
// program handled it in time.
bool SendDensityChange(const RunningForm& running, int ppi, const RECT& suggested);
// The same for a move to another simulated monitor: the program sees the new density while
// it handles the message, as the system shows it.
bool MoveToMonitor(const RunningForm& running, int ppi, const RECT& suggested);
// The rectangle the system suggests when a normal window moves from a monitor of `oldPpi` to
// one of `newPpi`: where it is, its client area the same in inches.
RECT SuggestedRect(HWND form, int newPpi, int oldPpi);
// The same where the system scales the whole window rectangle, frame and all, as it does
// for a window whose frame it does not scale itself: where it is, every side scaled.
RECT ScaledWindowRect(HWND form, int newPpi, int oldPpi);

// Height of a line of the form's font (Tahoma, MulDiv(11, ppi, 96) pixels) as this machine's
// GDI measures it: a measurement to hold the shared oracle's line height against.
LONG MeasuredTahomaLineHeight(int ppi);

}  // namespace driver
