// The Win32 binding's forms: a top-level window per form, what it reports (sizes, density
// changes, activation, Tab, closing) and what the core applies to it.
#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "Binding.h"
#include "Dpi.h"
#include "Text.h"
#include "ui/core/Exception.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace ui::win32 {

namespace {

// The one frame of every form (FormWindowParams).
constexpr DWORD FormStyle = WS_CLIPCHILDREN | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// The show state: Windows' own arrangements (a window snapped to half the screen) are normal
// windows to it, restored by the user's next drag.
WindowState StateOf(HWND window) {
    const bool zoomed = IsZoomed(window) != FALSE;
    return {.Minimized = IsIconic(window) != FALSE, .MaximizedHorizontally = zoomed, .MaximizedVertically = zoomed};
}

DWORD ExStyleFor(const FormWindowParams& params) { return params.TaskbarButton ? WS_EX_APPWINDOW : 0; }

UniqueFont MakeFont(const FontParams& font) {
    const std::wstring name = Widen(font.Name);
    return UniqueFont(CreateFontW(font.Height, 0, 0, 0, font.Style.Bold ? FW_BOLD : FW_NORMAL, font.Style.Italic,
                                  font.Style.Underline, font.Style.StrikeOut, static_cast<DWORD>(font.Charset),
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                  name.c_str()));
}

}  // namespace

FormWindow::FormWindow(Platform& platform, const FormWindowParams& params, IFormEvents& events)
    : events_(events), instance_(platform.Instance()), exStyle_(ExStyleFor(params)) {
    TakeColor(params.Color);

    // The system picks the place; the size is the one that gives the wanted client area with
    // the system's frame, corrected below once the window's own frame is known.
    RECT outer{0, 0, params.ClientSize.Width, params.ClientSize.Height};
    AdjustForDpi(outer, FormStyle, exStyle_, SystemDpi());
    const std::wstring caption = Widen(params.Caption);
    HWND hwnd = CreateWindowExW(exStyle_, platform.FormClass(params.ClassName), caption.c_str(), FormStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                platform.Instance(), this);
    if (!hwnd) throw Exception("Cannot create the window of " + params.ClassName + " (error " + std::to_string(GetLastError()) + ")");
    window_.reset(hwnd);
    TakeIcons(WindowDpi(hwnd));
    if (ClientSize() != params.ClientSize) SetClientSize(params.ClientSize);
}

FormWindow::~FormWindow() {
    // From here on the window's messages no longer reach the form object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
}

std::unique_ptr<INativeControl> FormWindow::CreateControl(const ControlParams& params, IControlEvents& events) {
    auto control = std::make_unique<ControlWindow>(*this, params, events, nextId_++);
    controls_.push_back(control.get());
    return control;
}

void FormWindow::Forget(ControlWindow& control) { std::erase(controls_, &control); }

void FormWindow::TakeColor(TColor color) {
    if (const ColorParts parts = Decode(color); parts.System) {
        background_ = GetSysColorBrush(parts.SystemIndex);
        ownBackground_.reset();
    } else {
        UniqueBrush brush(CreateSolidBrush(RGB(parts.Red, parts.Green, parts.Blue)));
        background_ = brush.get();
        ownBackground_ = std::move(brush);
    }
}

Size FormWindow::ClientSize() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// A frame the system does not scale stays at the system's density on every monitor: a
// monitor's metrics would give it the size it does not have.
Size FormWindow::FrameSize(int density) const {
    RECT outer{0, 0, 0, 0};
    AdjustForDpi(outer, FormStyle, exStyle_, scaledFrame_ ? density : SystemDpi());
    return {outer.right - outer.left, outer.bottom - outer.top};
}

Size FormWindow::OuterSize(Size client, int density) const {
    const Size frame = FrameSize(density);
    return {client.Width + frame.Width, client.Height + frame.Height};
}

// Windows keeps a normal placement the program can set in every state. The frame is the one
// the window has at the density Windows keeps for it.
bool FormWindow::SetClientSize(Size client) {
    const Size outer = OuterSize(client, WindowDpi(hwnd_));
    if (!IsIconic(hwnd_) && !IsZoomed(hwnd_)) {
        SetWindowPos(hwnd_, nullptr, 0, 0, outer.Width, outer.Height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        return true;
    }
    // Minimised or maximised: the size waits in the normal placement until the window is
    // restored. The window stays as it is shown, and where it is among the others:
    // SW_SHOWMAXIMIZED would activate it and bring it in front of the window the user is in.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!GetWindowPlacement(hwnd_, &placement)) return false;
    placement.rcNormalPosition.right = placement.rcNormalPosition.left + outer.Width;
    placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + outer.Height;
    placement.showCmd = !IsWindowVisible(hwnd_) ? SW_HIDE : IsIconic(hwnd_) ? SW_SHOWMINNOACTIVE : SW_SHOWNA;
    SetWindowPlacement(hwnd_, &placement);
    return true;
}

int FormWindow::Density() const { return WindowDpi(hwnd_); }

void FormWindow::SetFont(const FontParams& font) {
    UniqueFont replacement = MakeFont(font);
    for (ControlWindow* c : controls_) SendMessageW(c->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(replacement.get()), TRUE);
    font_ = std::move(replacement);  // the old font is deleted only now that nothing uses it
}

std::int32_t FormWindow::FontTextHeight() const {
    WindowDC dc(hwnd_);
    SelectedObject selected(dc.get(), font_.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    return metrics.tmHeight;
}

void FormWindow::ApplyBounds(std::span<const BoundsChange> changes) {
    constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    auto place = [](const BoundsChange& c, auto&& move) {
        const Rect& b = c.Bounds;
        move(static_cast<ControlWindow*>(c.Control)->Handle(), b.Left, b.Top, b.Width, b.Height);
    };
    // One deferred batch, so the window repaints once for all controls.
    HDWP batch = BeginDeferWindowPos(static_cast<int>(changes.size()));
    for (const BoundsChange& c : changes) {
        if (!batch) break;
        place(c, [&](HWND h, int x, int y, int w, int hgt) { batch = DeferWindowPos(batch, h, nullptr, x, y, w, hgt, flags); });
    }
    if (batch && EndDeferWindowPos(batch)) return;
    for (const BoundsChange& c : changes)
        place(c, [&](HWND h, int x, int y, int w, int hgt) { SetWindowPos(h, nullptr, x, y, w, hgt, flags); });
}

void FormWindow::Show(TWindowState state) {
    switch (state) {
    case TWindowState::wsMaximized: ShowWindow(hwnd_, SW_SHOWMAXIMIZED); break;
    case TWindowState::wsMinimized: ShowWindow(hwnd_, SW_SHOWMINNOACTIVE); break;
    case TWindowState::wsNormal:
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        // A process's first ShowWindow may take the launcher's own command instead (hidden,
        // minimised); the second one is ours.
        if (!IsWindowVisible(hwnd_) || IsIconic(hwnd_) || IsZoomed(hwnd_)) ShowWindow(hwnd_, SW_SHOWNORMAL);
        break;
    }
    UpdateWindow(hwnd_);
}

void FormWindow::Hide() { ShowWindow(hwnd_, SW_HIDE); }

void FormWindow::TabPressed(bool backward) noexcept {
    try {
        events_.NativeTabPressed(backward);
    } catch (...) {
        events_.NativeException(std::current_exception());
    }
}

LRESULT CALLBACK FormWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->scaledFrame_ = AskForScaledFrame(hwnd);
    }
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    try {
        return self->OnMessage(message, wParam, lParam);
    } catch (...) {
        // Stopped here, at the window system's callback, and handed to the form.
        self->events_.NativeException(std::current_exception());
        return 0;
    }
}

LRESULT FormWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        events_.NativeResized({LOWORD(lParam), HIWORD(lParam)}, StateOf(hwnd_));
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
            events_.NativeActivated();
            return 0;
        }
        break;
    case WM_SETFOCUS:
        // The frame itself never keeps the focus: pass it on to the form's active control.
        events_.NativeActivated();
        return 0;
    case WM_CLOSE:
        events_.NativeCloseRequested();
        return 0;
    case WM_COMMAND:
        OnCommand(HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_ERASEBKGND: {
        RECT r{};
        GetClientRect(hwnd_, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, background_);
        return 1;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// The system has drawn the frame at the new density already, whatever the core makes of it;
// everything else waits for the core's answer, and stays as it is should it refuse (it throws).
void FormWindow::OnDpiChanged(int newDensity, const RECT& suggested) {
    DensityChange change;
    change.NewDensity = newDensity;
    change.State = StateOf(hwnd_);
    const Size proposedOuter{suggested.right - suggested.left, suggested.bottom - suggested.top};
    const Size frame = FrameSize(newDensity);
    change.Proposed = Size{proposedOuter.Width - frame.Width, proposedOuter.Height - frame.Height};
    const std::optional<Size> taken = events_.NativeDensityChanged(change);
    TakeIcons(newDensity);
    if (!taken) return;
    // Place and size in one step: moved first at its old size, the window could straddle the
    // monitors.
    const Size outer = OuterSize(*taken, newDensity);
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, outer.Width, outer.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The caption's and the task switcher's icons at the sizes for the window's density, once the
// frame scales; a frame at the system's density shows the class's icons, made at its sizes.
void FormWindow::TakeIcons(int density) {
    if (!scaledFrame_) return;
    auto load = [this, density](int width, int height) {
        return UniqueIcon(LoadIconAtSize(instance_, L"MAINICON", MetricForDpi(width, density), MetricForDpi(height, density)));
    };
    UniqueIcon small = load(SM_CXSMICON, SM_CYSMICON);
    UniqueIcon big = load(SM_CXICON, SM_CYICON);
    if (!small || !big) return;  // the class's icons stay
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    // The icons shown until now are released only once the window no longer shows them.
    smallIcon_ = std::move(small);
    bigIcon_ = std::move(big);
}

// What the controls tell their parent: focus and clicks (no subclassing needed).
void FormWindow::OnCommand(WORD code, HWND from) {
    ControlWindow* control = from ? ControlWindow::FromHandle(from) : nullptr;
    if (!control) return;
    if (control->IsButton() ? code == BN_SETFOCUS : code == EN_SETFOCUS) control->Focused();
    if (control->IsButton() && code == BN_CLICKED) control->Clicked();
}

}  // namespace ui::win32
