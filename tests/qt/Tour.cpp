// Shows the Linux program without a display of one's own: on a private X display with a
// window manager, puts its window through its sizes (as designed, enlarged, shrunk,
// maximised), saves a screenshot of each, closes it, and stops everything it started.
//
//   qt_tour PROGRAM OUTPUT_DIR
//
// Exit status 0 when every step showed the layout the shared table expects and the program
// ended with 0.
#include <X11/Xatom.h>

#include <iostream>

#include "Driver.h"

using namespace xdriver;

namespace {

// The window manager's frame round a client: what a user sees of the window.
::Window FrameOf(::Display* x, ::Window client) {
    ::Window w = client;
    while (true) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, w, &root, &parent, &children, &count)) return client;
        if (children) XFree(children);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

bool Screenshot(Session& session, ::Window frame, const std::filesystem::path& file) {
    XSync(session.X(), False);
    Process import({"import", "-window", std::to_string(frame), file.string()});
    return import.WaitForExit() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qt_tour PROGRAM OUTPUT_DIR\n";
        return 2;
    }
    const std::filesystem::path program = argv[1], out = argv[2];
    std::filesystem::create_directories(out);
    bool ok = true;
    try {
        Session session{96};
        RunningForm app{session, program};
        struct Step {
            const char* file;
            std::optional<expectations::ClientSize> size;  // none: maximised
        };
        const Step steps[] = {
            {"1-design.png", expectations::DesignClient},
            {"2-enlarged.png", expectations::ResizeStepSizes[1].At96},
            {"3-shrunk.png", expectations::ResizeStepSizes[2].At96},
            {"4-maximised.png", std::nullopt},
        };
        for (const Step& step : steps) {
            if (step.size) {
                app.ResizeAndSettle(*step.size, AsShown(expectations::AnchoredLayout(*step.size, 96)));
            } else {
                RequestMaximised(session.X(), app.Form(), true);
                WaitUntil([&] { return HasState(session.X(), app.Form(), "_NET_WM_STATE_MAXIMIZED_HORZ"); });
                WaitUntil([&] { return app.Client().Width > session.ScreenSize().Width / 2; });
            }
            const expectations::ClientSize client = app.Client();
            const ShownLayout expected = AsShown(expectations::AnchoredLayout(client, 96));
            const ShownLayout seen = app.SettledLayout(expected);
            const bool laidOut = seen == expected;
            ok = ok && laidOut;
            std::cout << step.file << ": client " << client << ", " << seen << (laidOut ? "" : "  (expected: ") ;
            if (!laidOut) std::cout << expected << ")";
            std::cout << "\n";
            if (!Screenshot(session, FrameOf(session.X(), app.Form()), out / step.file)) {
                std::cerr << "qt_tour: no screenshot " << step.file << "\n";
                ok = false;
            }
        }
        const auto status = app.Close();
        std::cout << "exit code: " << (status ? std::to_string(*status) : "none (still running)") << "\n";
        ok = ok && status == 0;
    } catch (const std::exception& e) {
        std::cerr << "qt_tour: " << e.what() << "\n";
        return 1;
    }
    return ok ? 0 : 1;
}
