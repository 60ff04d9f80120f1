// Counts, with valgrind's callgrind, the instructions each program runs, two figures a run:
// - to the first shown window: the main thread's, from the exec to the moment the program
//   asks the X server to map its first window (the first call of xcb_map_window, where
//   callgrind is told to write what it has counted so far);
// - the whole run: every thread's, from the exec to the end of the process, the program asked
//   to close its window as a window manager does (WM_DELETE_WINDOW) once the server has mapped
//   it. What processor time measures, without the machine's load in it (and without the
//   kernel's share).
// The program itself is not changed or told anything: it is stopped from outside.
// - Counting the first figure stops at the request, not at the MapNotify: from then on what a
//   program does depends on when the server's answers arrive; until it, on what it does.
// - The main thread alone there: everything up to the window is done on it. Qt's own threads
//   (the X event reader, the D-Bus connection's) run beside it in both programs alike, and how
//   far they have got by the request depends on when the server and the bus answer.
//
// Runs the programs alternately, RUNS rounds, on the X display in $DISPLAY (a bare server),
// and prints one line per run: name, round, instructions to the window, of the whole run.
//
//   qt_bench_count VALGRIND RUNS OUTDIR NAME=PROGRAM...
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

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

// Every instruction a run counted: the sum over the dumps of every part and thread, the files
// "<file>.<part>-<thread>" and, for the part from the last dump to the end, "<file>-<thread>".
std::optional<long long> AllInstructions(const std::string& file) {
    const std::filesystem::path path(file);
    const std::string stem = path.filename().string();
    long long sum = 0;
    int dumps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem, 0) != 0 || name.size() == stem.size() || (name[stem.size()] != '.' && name[stem.size()] != '-'))
            continue;
        const std::optional<long long> counted = Instructions(entry.path().string());
        if (!counted) return std::nullopt;
        sum += *counted;
        ++dumps;
    }
    return dumps > 0 ? std::optional(sum) : std::nullopt;
}

// Waits up to `limit` for the process to end; kills it if it has not. True when it ended.
bool Ended(pid_t pid, std::chrono::seconds limit) {
    int status = 0;
    if (polling::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit, std::chrono::milliseconds(20)))
        return true;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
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
            if (s.Shown) qtbench::AskToClose(x, s.Shown);
            // Under callgrind a program runs some fifty times slower: it has minutes to close.
            const bool ended = Ended(s.Pid, std::chrono::seconds(180));
            const std::optional<long long> toWindow = Instructions(file + ".1-01");
            const std::optional<long long> whole = AllInstructions(file);
            if (!s.Shown || !ended || !toWindow || !whole) {
                std::fprintf(stderr, "qt_bench_count: %s %s\n", name.c_str(),
                             !s.Shown  ? "showed no window in time"
                             : !ended  ? "did not end in time once asked to close"
                                       : "left no count");
                return 1;
            }
            std::printf("%s %d %lld %lld\n", name.c_str(), r, *toWindow, *whole);
            std::fflush(stdout);
        }
    XCloseDisplay(x);
    return 0;
}
