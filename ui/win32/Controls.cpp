#include <algorithm>

#include "Binding.h"

#include <commctrl.h>
#include "Text.h"
#include "ui/core/Exception.h"

namespace ui::win32 {

namespace {

// Window property that leads from a control's handle back to its object.
constexpr const wchar_t* ControlProperty = L"AnchorForm.Control";

DWORD StyleFor(const ControlSpec& params) {
    DWORD style = WS_CHILD | WS_VISIBLE | (params.TabStop ? WS_TABSTOP : 0);
    switch (params.Kind) {
    case ControlKind::Memo:
        style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_LEFT;
        if (!params.WordWrap) style |= ES_AUTOHSCROLL;
        if (params.WantReturns) style |= ES_WANTRETURN;
        if (params.ScrollBars == TScrollStyle::ssVertical || params.ScrollBars == TScrollStyle::ssBoth) style |= WS_VSCROLL;
        if (params.ScrollBars == TScrollStyle::ssHorizontal || params.ScrollBars == TScrollStyle::ssBoth) style |= WS_HSCROLL;
        break;
    case ControlKind::Edit:
        style |= ES_AUTOHSCROLL | ES_LEFT;
        break;
    case ControlKind::Button:
        // BS_NOTIFY: the button tells its parent when it gets the focus.
        return style | BS_NOTIFY | (params.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    }
    if (!params.HideSelection) style |= ES_NOHIDESEL;
    if (params.ReadOnly) style |= ES_READONLY;
    return style;
}

DWORD ExStyleFor(const ControlSpec& params) {
    const bool textBox = params.Kind != ControlKind::Button;
    return textBox && params.BorderStyle == TBorderStyle::bsSingle ? WS_EX_CLIENTEDGE : 0;
}

}  // namespace

ControlWindow::ControlWindow(FormWindow& form, const ControlSpec& params, IControlEvents& events, int id)
    : form_(form), events_(events), kind_(params.Kind), wantTabs_(params.WantTabs), wordWrap_(params.WordWrap) {
    window_ = Make(params, id);
}

UniqueWindow ControlWindow::Make(const ControlSpec& params, int id) {
    const std::wstring text = Widen(ToWindowsLineBreaks(params.Text));
    const wchar_t* windowClass = params.Kind == ControlKind::Button ? L"BUTTON" : L"EDIT";
    HWND hwnd = CreateWindowExW(ExStyleFor(params), windowClass, text.c_str(), StyleFor(params), params.Bounds.Left,
                                params.Bounds.Top, params.Bounds.Width, params.Bounds.Height,
                                form_.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form_.Handle(), GWLP_HINSTANCE)), nullptr);
    if (!hwnd) throw Exception("Cannot create the control " + params.Name + " (error " + std::to_string(GetLastError()) + ")");
    UniqueWindow window(hwnd);
    SetPropW(hwnd, ControlProperty, this);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(form_.Font()), FALSE);
    if (params.Kind != ControlKind::Button)
        // 0 lifts the system's default limit of 32767 characters.
        SendMessageW(hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(params.MaxLength), 0);
    return window;
}

void ControlWindow::Update(const ControlSpec& params) {
    HWND hwnd = window_.get();
    wantTabs_ = params.WantTabs;
    if (kind_ == ControlKind::Memo && params.WordWrap != wordWrap_) {
        // A multi-line EDIT wraps or not from its creation on: make it anew in its place.
        wordWrap_ = params.WordWrap;
        ControlSpec again = params;
        again.Text = Text();
        RECT r{};
        GetWindowRect(hwnd, &r);
        MapWindowPoints(nullptr, form_.Handle(), reinterpret_cast<POINT*>(&r), 2);
        again.Bounds = {r.left, r.top, r.right - r.left, r.bottom - r.top};
        const bool focused = GetFocus() == hwnd;
        UniqueWindow fresh = Make(again, GetDlgCtrlID(hwnd));
        SetWindowPos(fresh.get(), hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // same z-order place
        RemovePropW(hwnd, ControlProperty);
        window_ = std::move(fresh);
        if (focused) SetFocus(window_.get());
        return;
    }
    const DWORD wanted = StyleFor(params);
    if (kind_ == ControlKind::Button) {
        SendMessageW(hwnd, BM_SETSTYLE, wanted & 0xFFFF, TRUE);
    } else {
        SendMessageW(hwnd, EM_SETREADONLY, params.ReadOnly, 0);
        ShowScrollBar(hwnd, SB_VERT, (wanted & WS_VSCROLL) != 0);
        ShowScrollBar(hwnd, SB_HORZ, (wanted & WS_HSCROLL) != 0);
    }
    // The style bits the control reads as it goes.
    const DWORD live = WS_TABSTOP | (kind_ == ControlKind::Button ? 0 : DWORD{ES_WANTRETURN | ES_NOHIDESEL});
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & ~live) | (wanted & live)));
}

ControlWindow::~ControlWindow() {
    form_.Forget(*this);
    RemovePropW(window_.get(), ControlProperty);
}

ControlWindow* ControlWindow::FromHandle(HWND window) {
    return window ? static_cast<ControlWindow*>(GetPropW(window, ControlProperty)) : nullptr;
}

void ControlWindow::SetText(std::string_view text) {
    SetWindowTextW(window_.get(), Widen(ToWindowsLineBreaks(text)).c_str());
}

std::string ControlWindow::Text() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window_.get())) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window_.get(), text.data(), static_cast<int>(text.size()))));
    return FromWindowsLineBreaks(Narrow(text));
}

void ControlWindow::Focus() { SetFocus(window_.get()); }

void ControlWindow::Clicked() { events_.NativeClicked(); }

void ControlWindow::SelectAll() {
    if (kind_ != ControlKind::Button) SendMessageW(window_.get(), EM_SETSEL, 0, -1);
}

void ControlWindow::Focused() {
    // The notification comes while the message that moved the focus is handled, so the state
    // of the keys at that message says how the focus came.
    const FocusSource source = GetKeyState(VK_LBUTTON) < 0 ? FocusSource::LeftClick
                               : GetKeyState(VK_TAB) < 0   ? FocusSource::Keyboard
                                                           : FocusSource::Other;
    events_.NativeFocused(source);
}

}  // namespace ui::win32
