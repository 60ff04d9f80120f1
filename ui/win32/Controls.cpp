#include <algorithm>
#include <variant>

#include "Binding.h"

#include <commctrl.h>
#include "Text.h"
#include "ui/core/Exception.h"

namespace ui::win32 {

namespace {

// Window property that leads from a control's handle back to its object.
constexpr const wchar_t* ControlProperty = L"AnchorForm.Control";

DWORD TextBoxStyle(bool readOnly, bool hideSelection) {
    return (readOnly ? DWORD{ES_READONLY} : 0) | (hideSelection ? 0 : DWORD{ES_NOHIDESEL});
}

DWORD KindStyle(const MemoParams& memo) {
    // ES_WANTRETURN: Enter starts a new line rather than going to the form.
    const DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | ES_LEFT | ES_WANTRETURN | TextBoxStyle(memo.ReadOnly, memo.HideSelection);
    return memo.WordWrap ? style : style | ES_AUTOHSCROLL;
}

DWORD KindStyle(const EditParams& edit) { return ES_AUTOHSCROLL | ES_LEFT | TextBoxStyle(edit.ReadOnly, edit.HideSelection); }

// BS_NOTIFY: the button tells its parent when it gets the focus.
DWORD KindStyle(const ButtonParams&) { return BS_NOTIFY | BS_PUSHBUTTON; }

DWORD StyleFor(const ControlParams& params) {
    const DWORD kind = std::visit([](const auto& k) { return KindStyle(k); }, params.Kind);
    return WS_CHILD | WS_VISIBLE | (params.TabStop ? WS_TABSTOP : 0) | kind;
}

bool MakesButton(const ControlParams& params) { return std::holds_alternative<ButtonParams>(params.Kind); }

const MemoParams* AsMemo(const ControlParams& params) { return std::get_if<MemoParams>(&params.Kind); }

}  // namespace

ControlWindow::ControlWindow(FormWindow& form, const ControlParams& params, IControlEvents& events, int id)
    : form_(form), events_(events), button_(MakesButton(params)) {
    if (const MemoParams* memo = AsMemo(params)) wordWrap_ = memo->WordWrap;
    window_ = Make(params, id);
}

UniqueWindow ControlWindow::Make(const ControlParams& params, int id) {
    const std::wstring text = Widen(ToWindowsLineBreaks(params.Text));
    // Text boxes have a single sunken border.
    const DWORD exStyle = button_ ? 0 : WS_EX_CLIENTEDGE;
    HWND hwnd = CreateWindowExW(exStyle, button_ ? L"BUTTON" : L"EDIT", text.c_str(), StyleFor(params), params.Bounds.Left,
                                params.Bounds.Top, params.Bounds.Width, params.Bounds.Height,
                                form_.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form_.Handle(), GWLP_HINSTANCE)), nullptr);
    if (!hwnd) throw Exception("Cannot create the control " + params.Name + " (error " + std::to_string(GetLastError()) + ")");
    UniqueWindow window(hwnd);
    SetPropW(hwnd, ControlProperty, this);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(form_.Font()), FALSE);
    // 0 lifts the system's default limit of 32767 characters: text boxes have none.
    if (!button_) SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
    return window;
}

void ControlWindow::Update(const ControlParams& params) {
    if (const MemoParams* memo = AsMemo(params); memo && memo->WordWrap != wordWrap_) {
        wordWrap_ = memo->WordWrap;
        Remake(params);
        return;
    }
    HWND hwnd = window_.get();
    const DWORD wanted = StyleFor(params);
    if (button_) {
        SendMessageW(hwnd, BM_SETSTYLE, wanted & 0xFFFF, TRUE);
    } else {
        SendMessageW(hwnd, EM_SETREADONLY, (wanted & ES_READONLY) != 0, 0);
    }
    // The style bits the control reads as it goes.
    const DWORD live = WS_TABSTOP | (button_ ? 0 : DWORD{ES_NOHIDESEL});
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & ~live) | (wanted & live)));
}

// A multi-line EDIT wraps or not from its creation on: it is made anew in its place, with its
// text, its z-order place and the focus if it had it.
void ControlWindow::Remake(const ControlParams& params) {
    HWND hwnd = window_.get();
    ControlParams again = params;
    again.Text = Text();
    RECT r{};
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, form_.Handle(), reinterpret_cast<POINT*>(&r), 2);
    again.Bounds = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    const bool focused = GetFocus() == hwnd;
    UniqueWindow fresh = Make(again, GetDlgCtrlID(hwnd));
    SetWindowPos(fresh.get(), hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RemovePropW(hwnd, ControlProperty);
    window_ = std::move(fresh);
    if (focused) SetFocus(window_.get());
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
    if (!button_) SendMessageW(window_.get(), EM_SETSEL, 0, -1);
}

void ControlWindow::Focused() {
    // The notification comes while the message that moved the focus is handled, so the state
    // of the keys at that message says how the focus came.
    events_.NativeFocused({GetKeyState(VK_LBUTTON) < 0, GetKeyState(VK_TAB) < 0});
}

}  // namespace ui::win32
