// What a user sees while a window is resized on Wayland (sway, headless): sway's own resize
// commands over its IPC socket take the window out and back in small steps, every 16 ms, and
// meanwhile the frames sway shows are captured one after another by screencopy (grim) and
// judged against the layout of the window's size in each (Judging.h). Each resize keeps the
// window's top-left corner where it was, as a drag of the lower-right corner does (sway
// alone would move a resized floating window). No pointer can drag a
// frame there: sway draws none for these windows, and the virtual pointer protocol's clients
// are not in Debian.
//
//   live_resize_wayland NAME SCALE ROUNDS STEP PROGRAM [ARG...]
//
// SWAYSOCK names sway's socket; WAYLAND_DISPLAY and XDG_RUNTIME_DIR its clients'. The window
// floats at the output's top-left corner; the output's background is #303030. Starts PROGRAM
// and stops it by its pid at the end. Prints one line of figures (LiveFigures.h). With
// LIVE_DUMP=DIR set, the first frames that do not show their size's layout are written there
// (PPM), to see what the judging saw.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Judging.h"
#include "LiveFigures.h"
#include "Program.h"
#include "Sway.h"
#include "shared/Wait.h"

namespace {

using live::Capture;
using live::Frame;
using live::SwayIpc;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr std::uint32_t kOutputBackground = 0x303030;

// The window's size in a frame, in device pixels: where the output's background begins
// along its top row and its left column.
ClientSize SizeIn(const Frame& f) {
    int w = 0, h = 0;
    while (w < f.Width && f.At(w, 1) != kOutputBackground) ++w;
    while (h < f.Height && f.At(1, h) != kOutputBackground) ++h;
    return {w, h};
}

// At a scale above 1 Qt draws a one-pixel line of the logical layout one device pixel wide,
// on the inner side of the edge: an edge counts where it is up to scale - 1 pixels inside.
bool Matches(const Edges& found, const Edges& expected, int scale) {
    auto near = [&](int f, int e) { return f <= e && f > e - scale; };
    return near(found.MemoRight, expected.MemoRight) && near(found.MemoBottom, expected.MemoBottom) &&
           near(found.ButtonRight, expected.ButtonRight);
}

bool HasWindow(const json& node, pid_t pid) {
    if (node.contains("pid") && node["pid"].is_number() && node["pid"].get<pid_t>() == pid) return true;
    for (const char* children : {"nodes", "floating_nodes"})
        if (node.contains(children))
            for (const json& child : node[children])
                if (HasWindow(child, pid)) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc < 6) {
        std::fprintf(stderr, "usage: live_resize_wayland NAME SCALE ROUNDS STEP PROGRAM [ARG...]\n");
        return 2;
    }
    const std::string name = argv[1];
    const int scale = std::atoi(argv[2]), rounds = std::atoi(argv[3]), step = std::atoi(argv[4]);
    const int ppi = expectations::DesignPpi * scale;
    constexpr int kSteps = 6;
    constexpr auto kStepPeriod = 16ms;
    SwayIpc sway("live_resize_wayland");
    const live::Program program("live_resize_wayland", argv + 5);
    if (!polling::WaitUntil([&] { return HasWindow(sway.Ask(4, ""), program.Pid()); }, 30s, 50ms))
        throw std::runtime_error("live_resize_wayland: no window of the program in sway's tree within 30 s");
    const std::string criteria = "[pid=" + std::to_string(program.Pid()) + "] ";
    sway.Command(criteria + "move position 0 0");
    const ClientSize start = expectations::DesignClient;  // logical
    const int regionWidth = start.Width + kSteps * step + 16, regionHeight = start.Height + kSteps * step + 16;

    // The form as it settles at a size, and its colours.
    Palette palette;
    auto settle = [&] {
        std::string last = "no frame";
        const bool settled = polling::WaitUntil(
            [&] {
                const auto f = Capture(0, 0, regionWidth, regionHeight);
                if (!f) return false;
                const ClientSize size = SizeIn(*f);
                const FormLayout l = expectations::AnchoredLayout(size, ppi);
                const Palette p = Learn(*f, size, l, ppi);
                const Edges found = FoundEdges(*f, size, l, p, ppi);
                last = "window " + std::to_string(size.Width) + "x" + std::to_string(size.Height) + ": expected " +
                       Describe(ExpectedEdges(l)) + "; found " + Describe(found);
                if (!Matches(found, ExpectedEdges(l), scale)) return false;
                palette = p;
                return true;
            },
            20s, 50ms);
        if (!settled) throw std::runtime_error("live_resize_wayland: the window never showed its layout (" + last + ")");
    };
    settle();

    std::vector<Sample> samples;
    const char* dumpDir = std::getenv("LIVE_DUMP");
    int dumped = 0;
    for (int round = 0; round < rounds; ++round) {
        auto next = Clock::now();
        auto take = [&](Clock::time_point until) {
            do {
                const auto before = Clock::now();
                const auto f = Capture(0, 0, regionWidth, regionHeight);
                const auto after = Clock::now();
                if (!f) continue;
                Sample s;
                s.Time = before + (after - before) / 2;
                s.Round = round;
                s.Size = SizeIn(*f);
                const FormLayout l = expectations::AnchoredLayout(s.Size, ppi);
                s.Unpainted = Unpainted(*f, s.Size, l, palette, ppi);
                s.Drawn = !s.Unpainted && Matches(FoundEdges(*f, s.Size, l, palette, ppi), ExpectedEdges(l), scale);
                samples.push_back(s);
                if (!s.Drawn && dumpDir && dumped < 12) {
                    std::ofstream out(std::string(dumpDir) + "/" + std::to_string(dumped++) + (s.Unpainted ? "-unpainted" : "-stale") +
                                          ".ppm",
                                      std::ios::binary);
                    out << "P6\n" << f->Width << " " << f->Height << "\n255\n";
                    out.write(reinterpret_cast<const char*>(f->Rgb.data()), static_cast<std::streamsize>(f->Rgb.size()));
                }
            } while (Clock::now() < until);
        };
        for (int i = 1; i <= 2 * kSteps; ++i) {
            const int d = (i <= kSteps ? i : 2 * kSteps - i) * step;
            sway.Command(criteria + "resize set width " + std::to_string(start.Width + d) + " px height " +
                         std::to_string(start.Height + d) + " px, move position 0 0");
            next += kStepPeriod;
            take(next);
        }
        take(Clock::now() + 150ms);
        settle();
    }
    std::printf("%s\n", Report(name, samples).c_str());
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
}
