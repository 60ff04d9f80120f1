// window-step: moves AnchorForm's window one step for ./run, which takes a screenshot after
// each. The shell started the program through Wine and knows only its Unix process, so the
// window is found by its class, the only one of its kind in that Wine prefix.
//
//   window-step wait | size WIDTH HEIGHT | maximize | restore | close | bounds
//
// bounds prints the window's outer rectangle on the screen, "LEFT TOP WIDTH HEIGHT", for
// cropping a screenshot to it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Driver.h"

using namespace driver;

namespace {

HWND FindForm() {
    HWND form = nullptr;
    WaitUntil([&] {
        form = FindWindowW(L"TForm1", nullptr);
        return form && IsWindowVisible(form);
    });
    return form;
}

// The next screenshot should show what the step did, painted.
void Repaint(HWND form) {
    RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Answers(form);
}

int Fail(const char* what) {
    std::fprintf(stderr, "window-step: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::string step = argc > 1 ? argv[1] : "";
    const HWND form = FindForm();
    if (!form) return Fail("no TForm1 window");
    try {
        if (step == "wait") {
            Answers(form);
        } else if (step == "size" && argc == 4) {
            SetClientSize(form, {std::atol(argv[2]), std::atol(argv[3])});
        } else if (step == "maximize") {
            SystemCommand(form, SC_MAXIMIZE);
        } else if (step == "restore") {
            SystemCommand(form, SC_RESTORE);
        } else if (step == "close") {
            RequestClose(form);
            return 0;
        } else if (step == "bounds") {
            Repaint(form);
            const Bounds outer = WindowBounds(form);
            std::printf("%ld %ld %ld %ld\n", outer.Left, outer.Top, outer.Width, outer.Height);
            return 0;
        } else {
            return Fail("usage: window-step wait | size WIDTH HEIGHT | maximize | restore | close | bounds");
        }
        Repaint(form);
        const Extent client = ClientSize(form);
        std::printf("%s: client %ld x %ld\n", step.c_str(), client.Width, client.Height);
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
