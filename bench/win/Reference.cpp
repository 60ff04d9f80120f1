// The yardstick: the main form's window done by hand with nothing but Win32. The same
// caption, the same three native controls with the same styles and font, the same design
// bounds, and the anchoring written out in WM_SIZE. Nothing can do the job with less work.
// On a screen of another density than 96 pixels per inch every number is scaled to it, edge
// by edge, as the program's are.
#include <windows.h>

#include <initializer_list>

namespace {

constexpr int kMemoId = 1, kButtonId = 2, kEditId = 3;
constexpr int kClientWidth = 554, kClientHeight = 306;
// The caption of the main form's description, in UTF-16.
constexpr wchar_t kCaption[] = L"GUI\u3000\u30D5\u30A9\u30FC\u30E0\u306E\u30B5\u30A4\u30BA\u5909\u66F4\u306B"
                               L"\u30B3\u30F3\u30DD\u30FC\u30CD\u30F3\u30C8\u4F4D\u7F6E\u3092\u8FFD\u5F93";

HWND memo, button, edit;
HFONT font;
int dpi = 96;

int S(int value) { return MulDiv(value, dpi, 96); }

// A design rectangle (edges at 96) scaled, and moved right by dx and its bottom by dh.
void Place(HDWP& batch, HWND control, int left, int top, int right, int bottom, int dx, int dRight, int dBottom) {
    constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    const int l = S(left) + dx, t = S(top), w = S(right) + dRight - l, h = S(bottom) + dBottom - t;
    batch = DeferWindowPos(batch, control, nullptr, l, t, w > 0 ? w : 0, h > 0 ? h : 0, flags);
}

void Layout(int width, int height) {
    const int dw = width - S(kClientWidth), dh = height - S(kClientHeight);
    HDWP batch = BeginDeferWindowPos(3);
    Place(batch, memo, 8, 35, 546, 298, 0, dw, dh);
    Place(batch, button, 471, 4, 546, 29, dw, dw, 0);
    Place(batch, edit, 279, 4, 472, 25, dw, dw, 0);
    EndDeferWindowPos(batch);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const auto instance = reinterpret_cast<CREATESTRUCTW*>(lParam)->hInstance;
        memo = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"Memo1\r\n",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, S(8),
                               S(35), S(546) - S(8), S(298) - S(35), window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMemoId)), instance, nullptr);
        button = CreateWindowExW(0, L"BUTTON", L"Button1", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, S(471), S(4),
                                 S(546) - S(471), S(29) - S(4), window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
        edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"Edit1", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, S(279),
                               S(4), S(472) - S(279), S(25) - S(4), window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), instance, nullptr);
        font = CreateFontW(-S(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
        for (HWND control : {memo, button, edit}) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return 0;
    }
    // Like the program, the window passes the focus to the memo, the first control in tab
    // order, so both draw a focused memo with its caret.
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
            SetFocus(memo);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        SetFocus(memo);
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) Layout(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"AnchorFormReference";
    if (!RegisterClassExW(&wc)) return 1;

    // The screen's density: the one a window of a per-monitor aware program opens at under Wine.
    HDC screen = GetDC(nullptr);
    dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);

    constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT outer{0, 0, S(kClientWidth), S(kClientHeight)};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_APPWINDOW);
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, wc.lpszClassName, kCaption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DeleteObject(font);
    return 0;
}
