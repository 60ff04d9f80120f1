#include "PaintCounter.h"

namespace {

paint_counter::Counts* Shared() {
    static paint_counter::Counts* counts = [] {
        HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, paint_counter::kSharedName);
        // The mapping stays open for the life of the process that loaded this library.
        return mapping ? static_cast<paint_counter::Counts*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(paint_counter::Counts)))
                       : nullptr;
    }();
    return counts;
}

void Count(HWND window, UINT message) {
    paint_counter::Counts* counts = Shared();
    if (!counts) return;
    const HWND top = reinterpret_cast<HWND>(static_cast<INT_PTR>(counts->Window));
    if (window != top && !IsChild(top, window)) return;
    switch (message) {
    case WM_PAINT: InterlockedIncrement(&counts->Paint); break;
    case WM_ERASEBKGND: InterlockedIncrement(&counts->EraseBackground); break;
    case WM_NCPAINT: InterlockedIncrement(&counts->NonClientPaint); break;
    default: break;
    }
}

}  // namespace

// Messages sent to a window procedure (WM_ERASEBKGND from BeginPaint, WM_NCPAINT, and WM_PAINT
// when UpdateWindow sends it).
LRESULT CALLBACK PaintCounterCallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        Count(sent->hwnd, sent->message);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Messages taken from the queue: WM_PAINT, which the queue makes when a window is invalid.
LRESULT CALLBACK PaintCounterGetMessage(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        Count(msg->hwnd, msg->message);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
