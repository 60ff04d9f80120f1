// The Win32 binding's controls: EDIT and BUTTON windows made with everything they show, and
// what they tell their form.
#include "Binding.h"

#include <commctrl.h>
#include "Text.h"
#include "ui/core/Exception.h"

namespace ui::win32 {

namespace {

// Window property that leads from a control's handle back to its object.
constexpr const wchar_t* ControlProperty = L"AnchorForm.Control";

// Text boxes hide their selection while they have no focus (no ES_NOHIDESEL); the memo wraps
// its lines (no ES_AUTOHSCROLL), and ES_WANTRETURN makes Enter start a new line in it rather
// than go to the form. BS_NOTIFY: the button tells its parent when it gets the focus.
DWORD KindStyle(TControlKind kind) {
    switch (kind) {
    case TControlKind::ckMemo: return ES_MULTILINE | ES_AUTOVSCROLL | ES_LEFT | ES_WANTRETURN;
    case TControlKind::ckEdit: return ES_AUTOHSCROLL | ES_LEFT;
    case TControlKind::ckButton: break;
    }
    return BS_NOTIFY | BS_PUSHBUTTON;
}

DWORD StyleFor(const ControlParams& params) {
    return WS_CHILD | WS_VISIBLE | (params.TabStop ? WS_TABSTOP : 0) | KindStyle(params.Kind);
}

bool MakesButton(const ControlParams& params) { return params.Kind == TControlKind::ckButton; }

}  // namespace

ControlWindow::ControlWindow(FormWindow& form, const ControlParams& params, IControlEvents& events, int id)
    : form_(form), events_(events), button_(MakesButton(params)), window_(Make(params, id)) {}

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

ControlWindow::~ControlWindow() {
    form_.Forget(*this);
    RemovePropW(window_.get(), ControlProperty);
}

ControlWindow* ControlWindow::FromHandle(HWND window) {
    return window ? static_cast<ControlWindow*>(GetPropW(window, ControlProperty)) : nullptr;
}

void ControlWindow::Focus() { SetFocus(window_.get()); }

void ControlWindow::Clicked() { events_.NativeClicked(); }

void ControlWindow::SelectAll() {
    if (!button_) SendMessageW(window_.get(), EM_SETSEL, 0, -1);
}

void ControlWindow::Focused() {
    // The notification comes while the message that moved the focus is handled, so the state
    // of the button at that message says whether a click brought it. A Tab that moves the focus
    // never reaches a control: the message loop hands it to the form, which moves it itself.
    events_.NativeFocused({GetKeyState(VK_LBUTTON) < 0});
}

}  // namespace ui::win32
