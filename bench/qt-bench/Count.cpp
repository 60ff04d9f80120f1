// Counts, with valgrind's callgrind, the instructions each program's main thread runs from its
// exec to the moment it asks the X server to map its first window (the first call of
// xcb_map_window, where callgrind is told to write what it has counted so far). The program
// itself is not changed or told anything: once the server has mapped its window, the driver
// stops it from outside (TERM, then KILL if it lingers).
// - Counting stops at the request, not at the MapNotify: from then on what a program does
//   depends on when the server's answers arrive; until it, on what the program does.
// - The main thread alone: everything up to the window is done there. Qt's own threads (the X
//   event reader, the D-Bus connection's) run beside it in both programs alike, and how far
//   they have got by the request depends on when the server and the bus answer.
//
// Runs the programs alternately, RUNS rounds, on the X display in $DISPLAY (a bare server),
// and prints one line per run: name, round, instructions.
//
//   qt_bench_count VALGRIND RUNS OUTDIR NAME=PROGRAM...
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Launch.h"
#include "shared/Wait.h"

namespace {

// The instructions counted in a callgrind dump: its "summary:" line (older versions call it
// "totals:"). With threads separate, callgrind writes one dump a thread, "-01" the main one.
std::optional<long long> Instructions(const std::string& dump) {
    std::ifstream in(dump);
    std::string line;
    while (std::getline(in, line))
        for (const char* key : {"summary: ", "totals: "})
            if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::char_traits<char>::length(key));
    return std::nullopt;
}

// Stops the process: TERM, then KILL unless it has ended within a minute (callgrind writes
// its last dump on the way out). True when it was mapped and ended.
void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    if (polling::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60),
                           std::chrono::milliseconds(20)))
        return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: qt_bench_count VALGRIND RUNS OUTDIR NAME=PROGRAM...\n");
        return 2;
    }
    const std::string valgrind = argv[1];
    const int runs = std::atoi(argv[2]);
    const std::string out = argv[3];
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        std::fprintf(stderr, "qt_bench_count: no display\n");
        return 1;
    }
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    for (int r = 1; r <= runs; ++r)
        for (int i = 4; i < argc; ++i) {
            const std::string arg = argv[i];
            const auto eq = arg.find('=');
            const std::string name = arg.substr(0, eq), program = arg.substr(eq + 1);
            const std::string file = out + "/" + name + "." + std::to_string(r);
            const qtbench::Started s = qtbench::StartAndAwaitMap(
                x, {valgrind, "--tool=callgrind", "--dump-before=xcb_map_window", "--separate-threads=yes",
                    "--callgrind-out-file=" + file, program},
                std::chrono::seconds(180));
            Stop(s.Pid);
            const std::optional<long long> counted = Instructions(file + ".1-01");
            if (!s.Shown || !counted) {
                std::fprintf(stderr, "qt_bench_count: %s %s\n", name.c_str(),
                             s.Shown ? "left no count up to its map request" : "showed no window in time");
                return 1;
            }
            std::printf("%s %d %lld\n", name.c_str(), r, *counted);
            std::fflush(stdout);
        }
    XCloseDisplay(x);
    return 0;
}
