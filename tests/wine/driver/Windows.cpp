// Another process's windows, read and changed through the window manager.
#include "Windows.h"

#include <algorithm>
#include <ostream>

namespace driver {

// ---- reading ----

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    const int n = GetClassNameW(window, name, 256);
    // A failed call returns 0, which gives an empty name, never a negative length.
    return {name, static_cast<std::size_t>(n > 0 ? n : 0)};
}

std::optional<LRESULT> SendBounded(HWND window, UINT message, WPARAM w, LPARAM l, Duration limit) {
    DWORD_PTR result = 0;
    // Zero covers both a timeout and a failed send, such as to a window already destroyed. The
    // window's own answer comes back in `result`, so an answer of 0 is still a value and not
    // nullopt.
    if (!SendMessageTimeoutW(window, message, w, l, SMTO_NORMAL, Millis(limit), &result)) return std::nullopt;
    return static_cast<LRESULT>(result);
}

std::wstring Text(HWND window) {
    const auto length = SendBounded(window, WM_GETTEXTLENGTH, 0, 0);
    if (!length) throw std::runtime_error("WM_GETTEXTLENGTH not answered");
    // WM_GETTEXT's size counts the terminating null, while both replies leave it out. For "Save"
    // the length is 4, the buffer 5, the copied count 4, and the resize drops the spare character.
    // It also trims the string if the text got shorter between the two messages.
    std::wstring text(static_cast<std::size_t>(*length) + 1, L'\0');
    const auto copied = SendBounded(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    if (!copied) throw std::runtime_error("WM_GETTEXT not answered");
    text.resize(static_cast<std::size_t>(*copied));
    return text;
}

LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
LONG_PTR ExStyle(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) children.push_back(w);
    return children;
}

std::ostream& operator<<(std::ostream& out, const Bounds& b) {
    return out << "(" << b.Left << ", " << b.Top << ", " << b.Width << " x " << b.Height << ")";
}

std::ostream& operator<<(std::ostream& out, const Extent& e) { return out << e.Width << " x " << e.Height; }

Bounds BoundsInParent(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // A null source window means screen coordinates. The RECT is passed as its two corners, hence
    // the count of 2.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Extent ClientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

Bounds WindowBounds(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Extent FrameSize(HWND window) {
    const Bounds outer = WindowBounds(window);
    const Extent client = ClientSize(window);
    return {outer.Width - client.Width, outer.Height - client.Height};
}

Extent AllowedClientSize(Extent client, Extent frame) {
    // The system's limits apply to the outer size, so the frame is added before clamping and taken
    // off again after. With a client width of 50, a frame of 16 and a minimum of 136, the outer 66
    // becomes 136 and the result is 120.
    auto within = [](LONG inner, LONG added, int least, int most) { return std::clamp(inner + added, LONG{least}, LONG{most}) - added; };
    return {within(client.Width, frame.Width, GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CXMAXTRACK)),
            within(client.Height, frame.Height, GetSystemMetrics(SM_CYMINTRACK), GetSystemMetrics(SM_CYMAXTRACK))};
}

GUITHREADINFO GuiThreadInfo(HWND windowOfThread) {
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless cbSize is set first.
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(windowOfThread, nullptr), &info);
    return info;
}

HWND Focus(HWND windowOfThread) { return GuiThreadInfo(windowOfThread).hwndFocus; }

// Only the arrival of a reply counts; its value is ignored, as WM_NULL asks for nothing.
bool Answers(HWND window, Duration limit) { return SendBounded(window, WM_NULL, 0, 0, limit).has_value(); }

// ---- changing ----

void SetClientSize(HWND window, Extent client) {
    const Bounds outer = WindowBounds(window);
    const Extent inner = ClientSize(window);
    const LONG frameWidth = outer.Width - inner.Width;
    const LONG frameHeight = outer.Height - inner.Height;
    // The top left corner stays put. An 816 x 639 window at (10, 20) with an 800 x 600 client has
    // a frame of 16 x 39, so asking for 400 x 300 gives the rectangle 10, 20, 426, 359.
    const RECT wanted{outer.Left, outer.Top, outer.Left + client.Width + frameWidth, outer.Top + client.Height + frameHeight};
    SetWindowBounds(window, wanted);
}

void SetWindowBounds(HWND window, const RECT& outer) {
    // Asynchronous, so that a program that stopped answering cannot hold the test; the
    // request is a sent message, so the WM_NULL after it is handled only once it is done.
    if (!SetWindowPos(window, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS))
        throw LastError("SetWindowPos");
    if (!Answers(window)) throw std::runtime_error("the program did not answer after SetWindowPos");
}

void SystemCommand(HWND window, WPARAM command) {
    if (!SendBounded(window, WM_SYSCOMMAND, command, 0))
        throw std::runtime_error("WM_SYSCOMMAND " + std::to_string(command) + " not answered");
}

void PressKey(WORD virtualKey, bool shift) {
    std::vector<INPUT> inputs;
    auto key = [&](WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    };
    // Shift must go down before the key and up after it, or the key arrives unshifted or Shift
    // stays held. One SendInput call inserts the whole sequence, so no other input gets in
    // between.
    if (shift) key(VK_SHIFT, false);
    key(virtualKey, false);
    key(virtualKey, true);
    if (shift) key(VK_SHIFT, true);
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
        throw LastError("SendInput");
}

void Activate(HWND window) {
    SetForegroundWindow(window);
    // The request's own result is not used; what decides is the window actually being in the
    // foreground.
    if (!WaitUntil([&] { return GetForegroundWindow() == window; }))
        throw std::runtime_error("the window did not come to the foreground");
    // Lets the thread work through the activation messages sent to it before input follows. The
    // result is dropped, so a window that stays silent does not throw here.
    Answers(window);
}

void RequestClose(HWND window) {
    // Posted, not sent, so a program that asks a question before closing does not hold the test.
    // Success means only that the message was queued.
    if (!PostMessageW(window, WM_CLOSE, 0, 0)) throw LastError("PostMessage WM_CLOSE");
}

}  // namespace driver
