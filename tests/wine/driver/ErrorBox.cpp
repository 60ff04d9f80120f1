// A program's error box, read as a user sees it and answered with OK.
#include "ErrorBox.h"

#include "Probe.h"
#include "Windows.h"

namespace driver {

std::optional<ErrorBox> WaitForErrorBox(const Process& process, Duration limit) {
    const HWND window = process.WaitForWindow(L"#32770", true, limit);
    if (!window) return std::nullopt;
    Answers(window);  // the box fills itself in while it starts
    ErrorBox box;
    box.Window = window;
    box.Caption = Text(window);
    if (HWND text = GetDlgItem(window, 0xFFFF)) box.Text = Text(text);
    for (HWND child : Children(window)) {
        if (!IsWindowVisible(child)) continue;
        const std::wstring cls = ClassName(child);
        if (CompareStringOrdinal(cls.c_str(), -1, L"Button", -1, TRUE) == CSTR_EQUAL) box.Buttons.push_back(child);
        if (CompareStringOrdinal(cls.c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL &&
            (Style(child) & SS_TYPEMASK) == SS_ICON)
            box.HasErrorIcon = box.HasErrorIcon || Ask<protocol::ErrorIcon>(process, child).IsErrorIcon;
    }
    return box;
}

void PressOk(const ErrorBox& box) {
    HWND ok = GetDlgItem(box.Window, IDOK);
    if (!ok) throw std::runtime_error("the box has no OK button");
    // Posted: the click ends the modal loop the box runs, which a sent message would wait for.
    if (!PostMessageW(ok, BM_CLICK, 0, 0)) throw LastError("PostMessage BM_CLICK");
}

}  // namespace driver
