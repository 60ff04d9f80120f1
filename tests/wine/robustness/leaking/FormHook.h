#pragma once
// How a copy of the Windows program leaks on purpose: a hook on the window procedures of the
// program's thread, set by a static object of the copy before the program's entry runs, that
// leaks something each time the form's window gets one message. The hook is in the
// executable itself, so what it makes goes through the executable's import table, where the
// leak probe counts it.

#include <windows.h>

#include <type_traits>

namespace leaking {

// Whether the leak comes before the window procedure handles the message (WH_CALLWNDPROC)
// or after it (WH_CALLWNDPROCRET).
enum class When { Before, After };

template <When Moment, UINT Message, void (*Leak)(HWND form)>
class FormHook {
public:
    FormHook()
        : hook_(SetWindowsHookExW(Moment == When::Before ? WH_CALLWNDPROC : WH_CALLWNDPROCRET, &Called, nullptr,
                                  GetCurrentThreadId())) {}
    ~FormHook() {
        if (hook_) UnhookWindowsHookEx(hook_);
    }
    FormHook(const FormHook&) = delete;
    FormHook& operator=(const FormHook&) = delete;

private:
    using Sent = std::conditional_t<Moment == When::Before, CWPSTRUCT, CWPRETSTRUCT>;

    static LRESULT CALLBACK Called(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION) {
            const Sent& sent = *reinterpret_cast<const Sent*>(lParam);
            // Top-level windows only: the form, not its controls, which are sized with it.
            if (sent.message == Message && !(GetWindowLongPtrW(sent.hwnd, GWL_STYLE) & WS_CHILD)) Leak(sent.hwnd);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HHOOK hook_;
};

}  // namespace leaking
