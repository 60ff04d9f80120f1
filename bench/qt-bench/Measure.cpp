// Starts each program many times on the X display in $DISPLAY (a bare server: no window
// manager to add its own time), alternating between them, and measures
//   - start-up: from just before the process is started to the X server's MapNotify of its
//     first top-level window (the window is shown);
//   - peak memory: the process's maximum resident set size, from wait4, after it was closed
//     as a window manager closes a window (WM_DELETE_WINDOW).
//   - processor time: user and system time of the whole run, which a loaded machine does not
//     stretch as it stretches wall-clock time.
// Prints one line per program: name, runs, median and minimum start-up (ms), median peak
// memory (KiB), median processor time (ms); then, for every program after the first, the
// medians of its ratios to the first one's run of the same round, the two run back to back
// under the same load: "pairs", name, start-up, peak memory, processor time.
//
//   qt_bench_driver ROUNDS NAME=PROGRAM...
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Launch.h"
#include "shared/Wait.h"

namespace {

struct Sample {
    double startupMs = -1;
    long peakKiB = -1;
    double cpuMs = -1;  // user and system time of the whole run: what load on the machine does not change
};

Sample RunOnce(Display* x, const std::string& program) {
    Sample s;
    const qtbench::Started started = qtbench::StartAndAwaitMap(x, {program}, std::chrono::seconds(30));
    const pid_t pid = started.Pid;
    if (started.Shown) {
        s.startupMs = std::chrono::duration<double, std::milli>(started.Mapped - started.Start).count();
        qtbench::AskToClose(x, started.Shown);
    }
    // Bounded: a program that does not end by itself within the deadline is killed.
    int status = 0;
    rusage usage{};
    if (polling::WaitUntil([&] { return wait4(pid, &status, WNOHANG, &usage) == pid; }, std::chrono::seconds(30), std::chrono::milliseconds(5))) {
        s.peakKiB = usage.ru_maxrss;
        s.cpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
        return s;
    }
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
    return {};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qt_bench_driver ROUNDS NAME=PROGRAM...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        std::fprintf(stderr, "qt_bench_driver: no display\n");
        return 1;
    }
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    struct Program {
        std::string name, path;
        std::vector<double> startup, peak, cpu;
    };
    std::vector<Program> programs;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        programs.push_back({arg.substr(0, eq), arg.substr(eq + 1), {}, {}, {}});
    }
    // One unmeasured run each first: the file cache, fontconfig's cache.
    for (Program& p : programs) RunOnce(x, p.path);
    for (int r = 0; r < rounds; ++r)
        for (Program& p : programs) {
            const Sample s = RunOnce(x, p.path);
            if (s.startupMs < 0 || s.peakKiB < 0) {
                std::fprintf(stderr, "qt_bench_driver: %s did not show or end in time\n", p.name.c_str());
                return 1;
            }
            p.startup.push_back(s.startupMs);
            p.peak.push_back(static_cast<double>(s.peakKiB));
            p.cpu.push_back(s.cpuMs);
        }
    for (const Program& p : programs)
        std::printf("%s %zu %.1f %.1f %.0f %.1f\n", p.name.c_str(), p.startup.size(), Median(p.startup),
                    *std::min_element(p.startup.begin(), p.startup.end()), Median(p.peak), Median(p.cpu));
    const auto pairRatios = [&](const std::vector<double>& of, const std::vector<double>& to) {
        std::vector<double> ratios;
        for (std::size_t r = 0; r < of.size(); ++r) ratios.push_back(of[r] / to[r]);
        return Median(ratios);
    };
    for (std::size_t i = 1; i < programs.size(); ++i)
        std::printf("pairs %s %.3f %.3f %.3f\n", programs[i].name.c_str(), pairRatios(programs[i].startup, programs[0].startup),
                    pairRatios(programs[i].peak, programs[0].peak), pairRatios(programs[i].cpu, programs[0].cpu));
    XCloseDisplay(x);
    return 0;
}
