// Shows the Linux program without a display of one's own: on a private X display with a
// window manager, puts its window through its sizes (as designed, enlarged, shrunk,
// maximised), saves a screenshot of each, closes it, and stops everything it started.
// With --design it takes one picture only: the window as designed at PPI pixels per inch
// (Xft.dpi), cropped to the window with its frame (the README's; scripts/screenshots.sh).
//
//   qt_tour PROGRAM OUTPUT_DIR
//   qt_tour --design PPI PROGRAM PNG_FILE
//
// Exit status 0 when every step showed the layout the shared table expects and the program
// ended with 0.
#include <X11/Xatom.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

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

std::string Picture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The layout is settled, but the program may still be painting it: a screenshot once two
// pictures in a row are the same (up to kPatience), or of what there is then.
bool Screenshot(Session& session, ::Window frame, const std::filesystem::path& file) {
    XSync(session.X(), False);
    const std::string window = std::to_string(frame);
    const std::filesystem::path raw = session.WorkDir() / "screenshot.rgb";
    std::string previous;
    const bool settled = WaitUntil([&] {
        Process import({"import", "-window", window, "rgb:" + raw.string()});
        if (import.WaitForExit() != 0) return false;
        std::string current = Picture(raw);
        const bool same = !current.empty() && current == previous;
        previous = std::move(current);
        return same;
    }, kPatience, 100ms);
    if (!settled) std::cerr << "qt_tour: the window did not settle; saving it as it is\n";
    Process import({"import", "-window", window, file.string()});
    return import.WaitForExit() == 0;
}

bool Shot(Session& session, RunningForm& app, const std::filesystem::path& file) {
    if (Screenshot(session, FrameOf(session.X(), app.Form()), file)) return true;
    std::cerr << "qt_tour: no screenshot " << file << "\n";
    return false;
}

bool Closed(RunningForm& app) {
    const auto status = app.Close();
    std::cout << "exit code: " << (status ? std::to_string(*status) : "none (still running)") << "\n";
    return status == 0;
}

// The tour: each step's layout held to the shared table, a picture of each.
bool Tour(const std::filesystem::path& program, const std::filesystem::path& out) {
    std::filesystem::create_directories(out);
    bool ok = true;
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
        std::cout << step.file << ": client " << client << ", " << seen;
        if (!laidOut) std::cout << "  (expected: " << expected << ")";
        std::cout << "\n";
        ok = Shot(session, app, out / step.file) && ok;
    }
    return Closed(app) && ok;
}

// The window as it opens at `ppi`, held to the shared table.
bool Design(int ppi, const std::filesystem::path& program, const std::filesystem::path& file) {
    Session session{ppi};
    RunningForm app{session, program};
    const expectations::ClientSize designed = expectations::At(ppi, expectations::DesignClient);
    const ShownLayout expected = AsShown(expectations::DesignLayoutAt(ppi));
    const ShownLayout seen = app.SettledLayout(expected);
    const expectations::ClientSize client = app.Client();
    const bool laidOut = seen == expected && client == designed;
    std::cout << file.filename().string() << ": client " << client << ", " << seen;
    if (!laidOut) std::cout << "  (expected: client " << designed << ", " << expected << ")";
    std::cout << "\n";
    const bool shot = Shot(session, app, file);
    return Closed(app) && laidOut && shot;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    int ppi = 0;
    if (args.size() == 4 && args[0] == "--design") {
        try {
            ppi = std::stoi(args[1]);
        } catch (const std::exception&) {
        }
    }
    if (args.size() != 2 && !(ppi >= 48 && ppi <= 480)) {
        std::cerr << "usage: qt_tour PROGRAM OUTPUT_DIR\n"
                     "       qt_tour --design PPI PROGRAM PNG_FILE     (PPI from 48 to 480)\n";
        return 2;
    }
    try {
        return (args.size() == 2 ? Tour(args[0], args[1]) : Design(ppi, args[2], args[3])) ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "qt_tour: " << e.what() << "\n";
        return 1;
    }
}
