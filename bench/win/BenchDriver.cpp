// Measures AnchorForm.exe against the hand-written reference, alternately in one run (A B A B
// ...), on the same work: start-up until the window shows its three controls at their design
// bounds, the whole cycle to exit after WM_CLOSE, a resize drag with painting counted from
// inside the program, and memory after the drag. Prints one "key value" line per figure.
//
//   BenchDriver PROGRAM_EXE REFERENCE_EXE PAINT_COUNTER_DLL [ROUNDS] [STEPS] [STORM_SIZES]
// With STORM_SIZES, each program then takes the leak tests' resize storm, and the growth of
// its private bytes is printed beside the other's.
// Paths are the build machine's (/work/...); Wine reaches them as drive Z:.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "PaintCounter.h"
#include "shared/Expectations.h"
#include "shared/Wait.h"
#include "shared/WinePath.h"

namespace {

using namespace std::chrono_literals;
using polling::WaitUntil;
using winepath::WinePath;

constexpr polling::Duration kPatience = 30s;
constexpr DWORD kPatienceMs = static_cast<DWORD>(kPatience.count());

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why + " (error " + std::to_string(GetLastError()) + ")"); }

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / frequency;
}

struct Program {
    const char* Label;
    std::wstring Exe;
    std::wstring WindowClass;
};

struct Controls {
    HWND Memo = nullptr, Button = nullptr, Edit = nullptr;
};

RECT InParent(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Whether a control shows the rectangle of the shared layout oracle (a size below zero as zero).
bool At(HWND control, const expectations::Box& b) {
    const RECT r = InParent(control);
    return r.left == b.Left && r.top == b.Top && r.right - r.left == std::max(0, b.Width) &&
           r.bottom - r.top == std::max(0, b.Height);
}

bool Shows(const Controls& c, const expectations::FormLayout& layout) {
    return At(c.Memo, layout.Memo) && At(c.Button, layout.Button) && At(c.Edit, layout.Edit);
}

std::optional<Controls> FindControls(HWND form) {
    Controls c;
    for (HWND w = GetWindow(form, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        GetClassNameW(w, name, 32);
        if (lstrcmpiW(name, L"Button") == 0) c.Button = w;
        else if (lstrcmpiW(name, L"Edit") == 0) ((GetWindowLongPtrW(w, GWL_STYLE) & ES_MULTILINE) ? c.Memo : c.Edit) = w;
    }
    if (!c.Memo || !c.Button || !c.Edit) return std::nullopt;
    return c;
}

// A started program: closed by WM_CLOSE when the measurement is done, ended by its handle
// if it does not go.
class Running {
public:
    explicit Running(const Program& p) : program_(p) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring commandLine = L"\"" + p.Exe + L"\"";
        started_ = Now();
        if (!CreateProcessW(p.Exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_))
            Fail("cannot start " + std::string(p.Label));
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ~Running() {
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 1);
            WaitForSingleObject(info_.hProcess, kPatienceMs);
        }
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }

    // Seconds from CreateProcess until the window is visible with its controls at the design
    // bounds; polls every millisecond, so the figure is good to about that.
    double WaitUntilShown() {
        const bool shown = WaitUntil(
            [&] {
                if (WaitForSingleObject(info_.hProcess, 0) != WAIT_TIMEOUT) Fail(std::string(program_.Label) + " ended early");
                HWND w = FindWindowW(program_.WindowClass.c_str(), nullptr);
                DWORD pid = 0;
                if (w) GetWindowThreadProcessId(w, &pid);
                if (!w || pid != info_.dwProcessId || !IsWindowVisible(w)) return false;
                const auto c = FindControls(w);
                if (!c || !Shows(*c, expectations::DesignLayout)) return false;
                form_ = w;
                controls_ = *c;
                return true;
            },
            kPatience, 1ms);
        if (!shown) Fail(std::string(program_.Label) + " did not show its window in time");
        return Now() - started_;
    }

    // Seconds from CreateProcess until the process has ended after WM_CLOSE.
    double CloseAndWait() {
        PostMessageW(form_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(info_.hProcess, kPatienceMs) != WAIT_OBJECT_0) Fail(std::string(program_.Label) + " did not exit");
        return Now() - started_;
    }

    HWND Form() const { return form_; }
    const Controls& Children() const { return controls_; }
    HANDLE Process() const { return info_.hProcess; }
    DWORD Thread() const { return GetWindowThreadProcessId(form_, nullptr); }

private:
    const Program& program_;
    PROCESS_INFORMATION info_{};
    double started_ = 0;
    HWND form_ = nullptr;
    Controls controls_;
};

bool RoundTrip(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kPatienceMs, &result) != 0;
}

// Waits until the program has done all the painting it owes: after a round trip through its
// queue, neither the form nor a control has an update region left.
void WaitUntilPainted(const Running& run, const char* when) {
    const Controls& c = run.Children();
    const bool painted = WaitUntil(
        [&] {
            if (!RoundTrip(run.Form())) return false;
            for (HWND w : {run.Form(), c.Memo, c.Button, c.Edit})
                if (GetUpdateRect(w, nullptr, FALSE)) return false;
            return true;
        },
        kPatience, 1ms);
    if (!painted) Fail(std::string("the window still had painting to do ") + when);
}

struct Hooks {
    Hooks(HMODULE library, DWORD thread) {
        const auto callWndProc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(library, "PaintCounterCallWndProc")));
        const auto getMessage = reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(library, "PaintCounterGetMessage")));
        if (!callWndProc || !getMessage) Fail("the paint counter exports no hooks");
        sent = SetWindowsHookExW(WH_CALLWNDPROC, callWndProc, library, thread);
        queued = SetWindowsHookExW(WH_GETMESSAGE, getMessage, library, thread);
        if (!sent || !queued) Fail("SetWindowsHookEx");
    }
    ~Hooks() {
        if (sent) UnhookWindowsHookEx(sent);
        if (queued) UnhookWindowsHookEx(queued);
    }
    HHOOK sent = nullptr, queued = nullptr;
};

struct DragFigures {
    double SecondsPerStep = 0;
    double PaintsPerStep = 0, ErasesPerStep = 0, FramePaintsPerStep = 0;
    double PeakWorkingSetKiB = 0, PrivateKiB = 0;
};

// The client sizes of the drag: two sine waves of different periods, so the window grows
// and shrinks along both axes, alone and together.
SIZE DragStep(int i, int steps) {
    const double t = static_cast<double>(i) / steps;
    constexpr double pi = 3.14159265358979323846;
    constexpr expectations::ClientSize design = expectations::DesignClient;
    return {design.Width + std::lround(300 * std::sin(2 * pi * 3 * t)), design.Height + std::lround(180 * std::sin(2 * pi * 2 * t + 1))};
}

// Wine leaves PrivateUsage at zero; the commit charge it reports instead is the same thing.
double ProcessPrivateKiB(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) Fail("GetProcessMemoryInfo");
    return static_cast<double>(memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage) / 1024;
}

DragFigures Drag(const Program& p, HMODULE library, paint_counter::Counts& counts, int steps) {
    Running run(p);
    run.WaitUntilShown();
    counts.Window = reinterpret_cast<INT_PTR>(run.Form());
    Hooks hooks(library, run.Thread());
    RoundTrip(run.Form());  // the hooked thread loads the library here, not during the drag
    WaitUntilPainted(run, "before the drag");

    RECT outer{}, client{};
    GetWindowRect(run.Form(), &outer);
    GetClientRect(run.Form(), &client);
    const LONG frameWidth = (outer.right - outer.left) - client.right;
    const LONG frameHeight = (outer.bottom - outer.top) - client.bottom;

    InterlockedExchange(&counts.Paint, 0);
    InterlockedExchange(&counts.EraseBackground, 0);
    InterlockedExchange(&counts.NonClientPaint, 0);
    const double start = Now();
    for (int i = 0; i < steps; ++i) {
        const SIZE s = DragStep(i, steps);
        SetWindowPos(run.Form(), nullptr, 0, 0, s.cx + frameWidth, s.cy + frameHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Each step paints what it invalidated before the next, as a drag on an idle machine
        // does: the paint counts then measure each program's own invalidation, not how the
        // machine's load happened to merge paints of several steps.
        RedrawWindow(run.Form(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        if (!RoundTrip(run.Form())) Fail(std::string(p.Label) + " stopped answering during the drag");
    }
    DragFigures f;
    f.SecondsPerStep = (Now() - start) / steps;
    // The painting the last steps left pending is part of the drag's work.
    WaitUntilPainted(run, "after the drag");
    f.PaintsPerStep = static_cast<double>(counts.Paint) / steps;
    f.ErasesPerStep = static_cast<double>(counts.EraseBackground) / steps;
    f.FramePaintsPerStep = static_cast<double>(counts.NonClientPaint) / steps;

    // Both must have laid out the last size alike; a figure of a wrong layout is worthless.
    GetClientRect(run.Form(), &client);
    const Controls& c = run.Children();
    if (!Shows(c, expectations::AnchoredLayout({client.right, client.bottom}, expectations::DesignPpi)))
        Fail(std::string(p.Label) + " ended the drag with another layout");

    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(run.Process(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        Fail("GetProcessMemoryInfo");
    f.PeakWorkingSetKiB = static_cast<double>(memory.PeakWorkingSetSize) / 1024;
    f.PrivateKiB = ProcessPrivateKiB(run.Process());
    run.CloseAndWait();
    return f;
}

// The leak tests' resize storm (tests/wine/robustness), thrown at either program: random
// sizes from nothing to the largest, an extreme every 97, the queue bounded every 50. The
// process's private bytes are read at one known client size after 100 sizes, every 2,500
// and at the end. Whatever both programs grow by alike is Wine's, not a program's.
void Storm(const Program& p, int sizes) {
    Running run(p);
    run.WaitUntilShown();
    RECT outer{}, client{};
    GetWindowRect(run.Form(), &outer);
    GetClientRect(run.Form(), &client);
    const LONG frameWidth = (outer.right - outer.left) - client.right;
    const LONG frameHeight = (outer.bottom - outer.top) - client.bottom;
    auto resize = [&](LONG width, LONG height, UINT extra) {
        SetWindowPos(run.Form(), nullptr, 0, 0, width + frameWidth, height + frameHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | extra);
    };
    const LONG largestWidth = GetSystemMetrics(SM_CXMAXTRACK), largestHeight = GetSystemMetrics(SM_CYMAXTRACK);
    const SIZE extremes[] = {{0, 0}, {1, 1}, {0, largestHeight}, {largestWidth, 0}, {largestWidth, largestHeight}, {1, largestHeight}};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<LONG> width(0, largestWidth), height(0, largestHeight);
    std::printf("storm_private_kib %s", p.Label);
    auto read = [&](const char* when) {
        resize(640, 360, 0);
        if (!RoundTrip(run.Form())) Fail(std::string(p.Label) + " stopped answering in the storm");
        std::printf(" %s:%.0f", when, ProcessPrivateKiB(run.Process()));
    };
    for (int i = 0; i < sizes; ++i) {
        const SIZE s = i % 97 == 0 ? extremes[(i / 97) % std::size(extremes)] : SIZE{width(random), height(random)};
        resize(s.cx, s.cy, SWP_ASYNCWINDOWPOS);
        if (i % 50 == 49 && !RoundTrip(run.Form())) Fail(std::string(p.Label) + " stopped answering in the storm");
        if (i + 1 == 100 || (i + 1) % 2500 == 0) read(std::to_string(i + 1).c_str());
    }
    read("end");
    std::printf("\n");
    std::fflush(stdout);
    run.CloseAndWait();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Series {
    std::vector<double> Program, Reference;
};

void Print(const char* key, const Series& s) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < s.Program.size(); ++i)
        if (s.Reference[i] != 0) ratios.push_back(s.Program[i] / s.Reference[i]);
    const double program = Median(s.Program), reference = Median(s.Reference);
    std::printf("%s program %.6g reference %.6g ratio_of_medians %.4f median_pair_ratio %.4f\n", key, program, reference,
                reference != 0 ? program / reference : 0.0, ratios.empty() ? 0.0 : Median(ratios));
    std::printf("%s pairs", key);
    for (std::size_t i = 0; i < s.Program.size(); ++i) std::printf(" %.6g/%.6g", s.Program[i], s.Reference[i]);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: BenchDriver PROGRAM_EXE REFERENCE_EXE PAINT_COUNTER_DLL [ROUNDS] [STEPS] [STORM_SIZES]\n");
        return 2;
    }
    try {
        // Both programs are per-monitor aware; reading their windows unscaled needs the same.
        SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        const Program programs[] = {{"program", WinePath(argv[1]), L"TForm1"}, {"reference", WinePath(argv[2]), L"AnchorFormReference"}};
        HMODULE library = LoadLibraryW(WinePath(argv[3]).c_str());
        if (!library) Fail("cannot load the paint counter");
        const int rounds = argc > 4 ? std::atoi(argv[4]) : 7;
        const int steps = argc > 5 ? std::atoi(argv[5]) : 2000;
        const int stormSizes = argc > 6 ? std::atoi(argv[6]) : 0;

        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(paint_counter::Counts),
                                            paint_counter::kSharedName);
        if (!mapping) Fail("CreateFileMapping");
        auto* counts = static_cast<paint_counter::Counts*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(paint_counter::Counts)));
        if (!counts) Fail("MapViewOfFile");

        // One untimed start of each first: the first start of a program loads what later
        // starts find in the system's caches.
        for (const Program& p : programs) {
            Running warm(p);
            warm.WaitUntilShown();
            warm.CloseAndWait();
        }

        Series startup, cycle, step, paints, erases, framePaints, peak, privateBytes;
        for (int round = 0; round < rounds; ++round) {
            for (const Program& p : programs) {
                Running run(p);
                const double shown = run.WaitUntilShown();
                const double ended = run.CloseAndWait();
                const bool target = &p == &programs[0];
                (target ? startup.Program : startup.Reference).push_back(shown * 1000);
                (target ? cycle.Program : cycle.Reference).push_back(ended * 1000);
            }
            for (const Program& p : programs) {
                const DragFigures f = Drag(p, library, *counts, steps);
                const bool target = &p == &programs[0];
                (target ? step.Program : step.Reference).push_back(f.SecondsPerStep * 1e6);
                (target ? paints.Program : paints.Reference).push_back(f.PaintsPerStep);
                (target ? erases.Program : erases.Reference).push_back(f.ErasesPerStep);
                (target ? framePaints.Program : framePaints.Reference).push_back(f.FramePaintsPerStep);
                (target ? peak.Program : peak.Reference).push_back(f.PeakWorkingSetKiB);
                (target ? privateBytes.Program : privateBytes.Reference).push_back(f.PrivateKiB);
            }
            std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
        }
        std::printf("rounds %d\nsteps %d\n", rounds, steps);
        Print("startup_ms", startup);
        Print("cycle_ms", cycle);
        Print("step_us", step);
        Print("paints_per_step", paints);
        Print("erases_per_step", erases);
        Print("frame_paints_per_step", framePaints);
        Print("peak_working_set_kib", peak);
        Print("private_kib", privateBytes);
        if (stormSizes > 0) {
            std::printf("storm_sizes %d\n", stormSizes);
            for (const Program& p : programs) Storm(p, stormSizes);
        }
        UnmapViewOfFile(counts);
        CloseHandle(mapping);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "BenchDriver: %s\n", e.what());
        return 1;
    }
}
