// How long a window takes to show itself at a new scale when the scale of the output it is on
// changes under it (Wayland, sway headless): sway's output is set to 2 and back to 1 over its
// IPC socket, and the frames it shows meanwhile are captured one after another by screencopy
// (grim), each of the window's button at the window's place in sway's tree of that moment.
//
//   scale_change_wayland NAME ROUNDS PROGRAM [ARG...]
//
// SWAYSOCK names sway's socket; WAYLAND_DISPLAY and XDG_RUNTIME_DIR its clients'. The output,
// HEADLESS-1, is set to its 1280 x 720 mode at scale 1 first (the window fits on it at 2). A frame shows the window at scale 2 when some 2 x 2
// block of device pixels in the button is not of one colour (the scale-1 picture enlarged has
// every block of one colour), and at scale 1 again when the button is as it was before the
// first change. Then the changes again with the whole output captured, counting the frames
// with no pixel of the window (all of it the output's background, #303030). Starts PROGRAM and
// stops it by its pid at the end. Prints one line of figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Program.h"
#include "Sway.h"
#include "shared/Expectations.h"
#include "shared/Wait.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using live::Capture;
using live::Frame;
using live::json;

struct Rect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// The program's window in sway's tree, in logical pixels.
std::optional<Rect> WindowOf(const json& node, pid_t pid) {
    if (node.contains("pid") && node["pid"].is_number() && node["pid"].get<pid_t>() == pid) {
        const json& r = node["rect"];
        return Rect{r["x"].get<int>(), r["y"].get<int>(), r["width"].get<int>(), r["height"].get<int>()};
    }
    for (const char* children : {"nodes", "floating_nodes"})
        if (node.contains(children))
            for (const json& child : node[children])
                if (auto found = WindowOf(child, pid)) return found;
    return std::nullopt;
}

// The button within its frame, in logical pixels of the window's client area.
constexpr expectations::Box kButton{expectations::DesignLayout.Button.Left + 2, expectations::DesignLayout.Button.Top + 2,
                                    expectations::DesignLayout.Button.Width - 4, expectations::DesignLayout.Button.Height - 4};

std::vector<std::uint32_t> Pixels(const Frame& f) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < f.Height; ++y)
        for (int x = 0; x < f.Width; ++x) pixels.push_back(f.At(x, y));
    return pixels;
}

bool DrawnAtTwo(const Frame& f) {
    for (int y = 0; y + 1 < f.Height; y += 2)
        for (int x = 0; x + 1 < f.Width; x += 2) {
            const std::uint32_t p = f.At(x, y);
            if (f.At(x + 1, y) != p || f.At(x, y + 1) != p || f.At(x + 1, y + 1) != p) return true;
        }
    return false;
}

struct Outcome {
    std::vector<double> Times;  // ms from the change to its first frame at the new scale
    int Never = 0;
};

std::string Figures(const std::vector<double>& times) {
    if (times.empty()) return "never";
    std::vector<double> t = times;
    std::sort(t.begin(), t.end());
    char line[96];
    std::snprintf(line, sizeof line, "%.1f / %.1f ms", t[t.size() / 2], t.back());
    return line;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc < 4) {
        std::fprintf(stderr, "usage: scale_change_wayland NAME ROUNDS PROGRAM [ARG...]\n");
        return 2;
    }
    const std::string name = argv[1];
    const int rounds = std::atoi(argv[2]);
    live::SwayIpc sway("scale_change_wayland");
    sway.Command("output HEADLESS-1 mode 1280x720 scale 1");
    const live::Program program("scale_change_wayland", argv + 3);
    const std::string criteria = "[pid=" + std::to_string(program.Pid()) + "] ";
    if (!polling::WaitUntil([&] { return WindowOf(sway.Ask(4, ""), program.Pid()).has_value(); }, 30s, 50ms))
        throw std::runtime_error("scale_change_wayland: no window of the program in sway's tree within 30 s");
    sway.Command(criteria + "move position 0 0");
    std::this_thread::sleep_for(500ms);

    // The button as the next frame shows it, if the window is in sway's tree: the program's
    // window is made again, and sway puts the new one where it puts new windows.
    auto frame = [&]() -> std::optional<Frame> {
        const auto w = WindowOf(sway.Ask(4, ""), program.Pid());
        if (!w) return std::nullopt;
        return Capture(w->X + kButton.Left, w->Y + kButton.Top, kButton.Width, kButton.Height);
    };
    std::optional<Frame> first;
    polling::WaitUntil([&] { return (first = frame()).has_value(); }, 10s, 50ms);
    if (!first) throw std::runtime_error("scale_change_wayland: no frame of the window");
    const std::vector<std::uint32_t> atOne = Pixels(*first);

    Outcome up, down;
    auto change = [&](int scale, Outcome& outcome) {
        const auto start = Clock::now();
        sway.Command("output HEADLESS-1 scale " + std::to_string(scale));
        while (Clock::now() - start < 1500ms) {
            const auto f = frame();
            const auto at = Clock::now();
            if (!f) continue;
            const bool drawn = scale == 2 ? f->Width == 2 * kButton.Width && DrawnAtTwo(*f) : f->Width == kButton.Width && Pixels(*f) == atOne;
            if (drawn) {
                outcome.Times.push_back(std::chrono::duration<double, std::milli>(at - start).count());
                return;
            }
        }
        ++outcome.Never;
    };
    // Back at 1, a window that never showed itself at 2 shows its old picture at once: that
    // change is timed only after a round whose change to 2 was seen.
    int downs = 0;
    for (int round = 0; round < rounds; ++round) {
        const int seen = static_cast<int>(up.Times.size());
        change(2, up);
        std::this_thread::sleep_for(300ms);
        if (static_cast<int>(up.Times.size()) > seen) {
            change(1, down);
            ++downs;
        } else {
            sway.Command("output HEADLESS-1 scale 1");
        }
        std::this_thread::sleep_for(300ms);
    }
    // Then the same changes with the whole output captured one frame after another: the frames
    // that show no pixel of the window, between its old toplevel and its new one.
    const json output = sway.Ask(3, "")[0];
    const int width = output["rect"]["width"].get<int>(), height = output["rect"]["height"].get<int>();
    int frames = 0, empty = 0;
    for (int round = 0; round < rounds; ++round)
        for (const int scale : {2, 1}) {
            sway.Command("output HEADLESS-1 scale " + std::to_string(scale));
            for (const auto start = Clock::now(); Clock::now() - start < 230ms;) {
                const auto f = Capture(0, 0, width, height);
                if (!f) continue;
                ++frames;
                if (std::all_of(f->Rgb.begin(), f->Rgb.end(), [](unsigned char c) { return c == 0x30; })) ++empty;
            }
        }
    std::printf("scale %s: 1 to 2 %s (%d of %d never), 2 to 1 %s (%d of %d never), frames without the window %d of %d in %d changes\n",
                name.c_str(), Figures(up.Times).c_str(), up.Never, rounds, Figures(down.Times).c_str(), down.Never, downs, empty,
                frames, 2 * rounds);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
}
