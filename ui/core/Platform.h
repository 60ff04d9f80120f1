#pragma once
// The one seam between the component layer and a window system. The core talks to native
// windows only through these interfaces; each binding (Win32, Qt) implements them.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Types.h"

namespace ui {

// How a form's window is first shown: a binding maps what its launcher asked for onto it. A
// window first shown minimised is not activated.
enum class TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };

// The state a window is in, as its window system has it at the moment of a report. Flags,
// since states stack: full screen over maximised, minimised over either. What each means to
// the layout is decided in the core (WindowStates.h).
struct WindowState {
    bool Minimized = false;
    bool FullScreen = false;
    bool MaximizedHorizontally = false;
    bool MaximizedVertically = false;
    // An edge on that axis held to the monitor's or to another window's (GNOME's halves of the
    // screen): the window system sizes the window on it, as on an axis it is maximised on.
    bool TiledHorizontally = false;
    bool TiledVertically = false;
    // A state of the window system's that none of the above names (X11's shaded window).
    bool Other = false;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// A monitor as the window system has it: where it is on the desktop, and the density the
// layer lays out at there.
struct Monitor {
    std::string Name;  // the window system's name for it; how the core tells monitors apart
    Rect Bounds;
    int Density = DesignDensity;
};

// Where a window is, for the core to decide which monitor's density it follows: the window's
// rectangle with its frame, its client size and state, and the monitors it may be on.
struct Placement {
    Rect Frame;
    Size Client;
    WindowState State;
    std::vector<Monitor> Monitors;
};

struct TFontStyles {
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

struct FontParams {
    std::string Name = "Tahoma";
    std::int32_t Height = -11;  // negative: character height in pixels, as in a form description
    std::int32_t Charset = DefaultCharset;
    TFontStyles Style;
    friend bool operator==(const FontParams&, const FontParams&) = default;
};

// Everything a binding needs to make a form's top-level window, which keeps its caption and
// colour from then on; its font comes once the window's density is known (SetFont). Every
// form has the one frame: sizeable, with a system menu and minimise and maximise buttons.
// The window system picks its place; the client size sets its size.
struct FormWindowParams {
    std::string ClassName;                 // the form's class, e.g. "TForm1": automation finds windows by it
    std::string Caption;                   // UTF-8
    // At the description's density: the monitor's is known only once the window exists, and a
    // window on a monitor of another density is given its size after (SetClientSize). Never
    // below zero.
    Size ClientSize;
    TColor Color = clBtnFace;
    // The window asks for a taskbar button of its own (the main form, with MainFormOnTaskBar).
    // Without it the window system decides: Windows gives an unowned window one anyway, and
    // X11's and Wayland's desktops list every top-level window (Qt's binding asks for nothing).
    bool TaskbarButton = false;
};

// The kinds of native control. Text boxes have a single border, no length limit, and hide
// their selection while they have no focus; a memo wraps its lines, takes Enter as a new
// line, never takes Tab (which moves the focus on) and has no scroll bars; a button is a
// plain push button.
enum class TControlKind : std::uint8_t { ckMemo, ckEdit, ckButton };

// Everything a binding needs to make one native control.
struct ControlParams {
    TControlKind Kind = TControlKind::ckMemo;
    std::string Name;
    Rect Bounds;                           // as shown: no size below zero
    std::string Text;                      // UTF-8; a memo's lines joined, each ending in "\n"
    bool TabStop = true;
};

// How the window system says the focus came to a control; the core decides from this what the
// control makes of it.
struct FocusReport {
    bool LeftButtonDown = false;     // the left mouse button was down as the focus moved
};

// Notifications from a native control to its core object.
class IControlEvents {
public:
    virtual void NativeClicked() = 0;
    virtual void NativeFocused(const FocusReport& report) = 0;
    // Something escaped a callback of this control; the binding stops it there and hands it on.
    virtual void NativeException(std::exception_ptr error) noexcept = 0;

protected:
    ~IControlEvents() = default;
};

// What a window system that decides a window's density itself (Windows) reports when it has:
// the new density, the window's state, and the client size it proposes, in whatever state the
// window is (the sizes it has the core knows from IFormEvents::NativeResized).
struct DensityChange {
    int NewDensity = DesignDensity;
    WindowState State;
    std::optional<Size> Proposed;
};

// Notifications from a form's native window to its core object. A binding calls these on the
// user-interface thread and stops every exception at its callback boundary.
class IFormEvents {
public:
    // The client area changed size, or the window changed state, with the size the window
    // system gives it in that state (a minimised window's too) and the state read from the
    // window system as it reports. The core lays out, and where a window comes back to its
    // normal state after a normal size it could not take (SetClientSize), gives it that size.
    virtual void NativeResized(Size client, const WindowState& state) = 0;
    // The window system has given the window a new density (Windows). The core scales the
    // form, lays it out for the size the window is about to have and gives the window its new
    // normal size (SetClientSize), but for a proposal it takes (a normal window's), which it
    // answers for the binding to apply at the proposed place in one step; at the form's own
    // density it only answers that proposal. A density of zero or below is refused before
    // anything changes: it throws, once for a run of reports of it.
    virtual std::optional<Size> NativeDensityChanged(const DensityChange& change) = 0;
    // The window was placed (moved, resized, first shown) or the monitors changed, on a window
    // system where the program follows the monitor its window is on (Qt). The core decides
    // which monitor the window follows and, where that monitor's density is another, changes
    // to it as above (without a proposal); the window takes nothing from the binding.
    virtual void NativePlaced(const Placement& placement) = 0;
    // The binding is about to make the window anew in `state` (Qt on Wayland, at an output's
    // new scale): in a state the window system sizes, it keeps no normal size for the window
    // from before, which the core gives it once it is back in its normal state.
    virtual void NativeRemade(const WindowState& state) = 0;
    virtual void NativeActivated() = 0;
    // Tab or Shift+Tab was pressed in a control that does not take tabs itself.
    virtual void NativeTabPressed(bool backward) = 0;
    virtual void NativeCloseRequested() = 0;
    // Something escaped a callback of this window; the binding stops it there and hands it on.
    virtual void NativeException(std::exception_ptr error) noexcept = 0;

protected:
    ~IFormEvents() = default;
};

// A native control: made with everything it shows (ControlParams); afterwards the core only
// moves it (INativeForm::ApplyBounds), gives it the form's font (INativeForm::SetFont),
// focuses it and selects its text.
class INativeControl {
public:
    virtual ~INativeControl() = default;
    virtual void Focus() = 0;
    // Selects the whole text of a text box; nothing for other controls.
    virtual void SelectAll() = 0;
};

class INativeForm {
public:
    struct BoundsChange {
        INativeControl* Control;
        Rect Bounds;  // as shown: no size below zero
    };

    virtual ~INativeForm() = default;
    virtual std::unique_ptr<INativeControl> CreateControl(const ControlParams& params, IControlEvents& events) = 0;
    // Gives the window its normal size: at once on the axes the window system leaves to the
    // window, and in Windows' normal placement otherwise. Answers whether the window has that
    // size once it is back in its normal state. Never below zero.
    virtual bool SetClientSize(Size client) = 0;
    // Density of the monitor the window is on, as the window system says; asked once, as the
    // form is made.
    virtual int Density() const = 0;
    // The font the form and all its controls share; replaces the previous one.
    virtual void SetFont(const FontParams& font) = 0;
    // Height in pixels of a line of text in the current font.
    virtual std::int32_t FontTextHeight() const = 0;
    // Moves and sizes several controls at once, as one visual update.
    virtual void ApplyBounds(std::span<const BoundsChange> changes) = 0;
    // Shows the window in a state; whatever the state, it ends up visible.
    virtual void Show(TWindowState state) = 0;
    virtual void Hide() = 0;
};

class IPlatform {
public:
    virtual ~IPlatform() = default;
    virtual std::unique_ptr<INativeForm> CreateFormWindow(const FormWindowParams& params, IFormEvents& events) = 0;
    // A data resource of the executable, by name; nothing if it is missing.
    virtual std::optional<std::vector<std::byte>> FindResourceData(std::string_view name) = 0;
    // The executable's file name without its extension.
    virtual std::string ExecutableTitle() = 0;
    // How the launcher asked the program's first window to be shown.
    virtual TWindowState LauncherShowState() = 0;
    // Dispatches messages until Quit is called.
    virtual void RunMessageLoop() = 0;
    virtual void Quit() = 0;
    // A modal error box: error icon, one OK button.
    virtual void ShowErrorBox(std::string_view caption, std::string_view text) = 0;
};

// Each binding defines it; a program links exactly one binding.
std::unique_ptr<IPlatform> MakePlatform();

}  // namespace ui
