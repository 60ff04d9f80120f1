// How long a window takes to show itself at a new scale when the scale of the output it is on
// changes under it (Wayland, sway headless): sway's output is set to 2 and back to 1 over its
// IPC socket, and the frames it shows meanwhile are captured one after another by screencopy
// (grim), each of the window's button at the window's place in sway's tree of that moment.
//
//   scale_change_wayland NAME ROUNDS PROGRAM [ARG...]
//
// SWAYSOCK names sway's socket; WAYLAND_DISPLAY and XDG_RUNTIME_DIR its clients'. The output is
// HEADLESS-1, at scale 1 when this starts. A frame shows the window at scale 2 when some 2 x 2
// block of device pixels in the button is not of one colour (the scale-1 picture enlarged has
// every block of one colour), and at scale 1 again when the button is as it was before the
// first change. How long sway's tree has no window of the program (between its old window and
// its new one) is timed by the polls of the tree, each change's in all (median / max). Starts PROGRAM and stops it by
// its pid at the end. Prints one line of figures.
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
    std::vector<double> Times;    // ms from the change to its first frame at the new scale
    std::vector<double> Absences;  // ms without a window of the program in sway's tree, for each change
    int Never = 0;
};

std::string Figures(const std::vector<double>& times) {
    if (times.empty()) return "never";
    if (times.back() == 0) return "0 ms";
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
    sway.Command("output HEADLESS-1 scale 1");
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
        Clock::time_point gone{};
        bool away = false;
        double absent = 0;
        auto record = [&] { outcome.Absences.push_back(absent); };
        while (Clock::now() - start < 1500ms) {
            const auto f = frame();
            const auto at = Clock::now();
            if (!f) {
                if (!away) gone = at, away = true;
                continue;
            }
            if (away) absent += std::chrono::duration<double, std::milli>(at - gone).count(), away = false;
            const bool drawn = scale == 2 ? f->Width == 2 * kButton.Width && DrawnAtTwo(*f) : f->Width == kButton.Width && Pixels(*f) == atOne;
            if (drawn) {
                outcome.Times.push_back(std::chrono::duration<double, std::milli>(at - start).count());
                record();
                return;
            }
        }
        ++outcome.Never;
        record();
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
    std::vector<double> absences = up.Absences;
    absences.insert(absences.end(), down.Absences.begin(), down.Absences.end());
    std::printf("scale %s: 1 to 2 %s (%d of %d never), 2 to 1 %s (%d of %d never), without a window in sway's tree %s\n",
                name.c_str(), Figures(up.Times).c_str(), up.Never, rounds, Figures(down.Times).c_str(), down.Never, downs,
                Figures(absences).c_str());
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
}
