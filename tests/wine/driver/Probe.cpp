// The probe loaded into the program under test before it runs, and asked questions on its pipe.
#include "Probe.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <cstring>
#include <ostream>

#include "Reach.h"
#include "Remote.h"

namespace driver {

namespace {

// The probe loaded into the program: its exports are at the same offsets from its base there
// as here.
class LoadedProbe {
public:
    LoadedProbe(HANDLE process, DWORD processId) {
        const std::wstring path = WinePath(DRIVER_PROBE_DLL);
        local_ = LoadLibraryW(path.c_str());
        if (!local_) throw LastError("LoadLibraryW " + Narrow(path));
        // Kernel32 is at the same address in every process of a session.
        const RemoteMemory name(process, (path.size() + 1) * sizeof(wchar_t));
        name.Write(path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        const auto loadLibrary = AsThreadStart(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW"));
        if (RunRemoteThread(process, loadLibrary, name.Address()) == 0) throw std::runtime_error("the program under test could not load the probe");
        remote_ = BaseInProcess(processId);
    }
    LPTHREAD_START_ROUTINE Export(const char* name) const {
        const auto offset = reinterpret_cast<std::uintptr_t>(GetProcAddress(local_, name)) - reinterpret_cast<std::uintptr_t>(local_);
        return reinterpret_cast<LPTHREAD_START_ROUTINE>(remote_ + offset);
    }

private:
    std::uintptr_t BaseInProcess(DWORD processId) const {
        UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
        if (!snapshot) throw LastError("CreateToolhelp32Snapshot");
        MODULEENTRY32W module{};
        module.dwSize = sizeof module;
        wchar_t localName[MAX_PATH] = {};
        GetModuleFileNameW(local_, localName, MAX_PATH);
        const std::wstring wanted = localName;
        const std::wstring baseName = wanted.substr(wanted.find_last_of(L"\\/") + 1);
        for (BOOL more = Module32FirstW(snapshot.Get(), &module); more; more = Module32NextW(snapshot.Get(), &module)) {
            if (CompareStringOrdinal(module.szModule, -1, baseName.c_str(), -1, TRUE) == CSTR_EQUAL)
                return reinterpret_cast<std::uintptr_t>(module.modBaseAddr);
        }
        throw std::runtime_error("the probe is not among the modules of the program under test");
    }

    HMODULE local_ = nullptr;
    std::uintptr_t remote_ = 0;
};

// Why the probe gave no answer, as a failure says it.
std::string WhyUnanswered(const protocol::AnswerHead& head) {
    using protocol::Outcome;
    const std::string named(head.Named, strnlen(head.Named, sizeof head.Named));
    switch (head.Result) {
    case Outcome::Answered: break;
    case Outcome::WindowDidNotAnswer: return "the window asked about did not answer the probe";
    case Outcome::UnknownQuestion: return "the probe does not know the question: it was built from another protocol";
    case Outcome::UncountedMaker: return "the program makes GDI objects with " + named + ", which the probe does not count";
    case Outcome::CannotRewire: return "the probe cannot rewire the program's imports: " + (named.empty() ? "VirtualProtect" : named) + " failed";
    case Outcome::ImportsMissing: return "the program imports a density function the simulated Windows lacks";
    }
    return "the probe answered with an outcome of no name (" + std::to_string(static_cast<std::uint32_t>(head.Result)) + ")";
}

// One question on the probe's pipe and what came back, or why nothing did.
template <class Q>
protocol::Answered<Q> Transact(DWORD processId, const protocol::Asked<Q>& asked) {
    wchar_t name[64];
    protocol::PipeName(processId, name);
    protocol::Answered<Q> answered;
    DWORD read = 0;
    if (!CallNamedPipeW(name, const_cast<protocol::Asked<Q>*>(&asked), sizeof asked, &answered, sizeof answered, &read, Millis(kPatience))) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            throw std::runtime_error("the probe does not serve in the program under test: it is loaded as the program starts (LaunchWithProbe)");
        throw LastError("CallNamedPipe to the probe");
    }
    const bool refused = read >= sizeof answered.Head && answered.Head.Result != protocol::Outcome::Answered;
    if (!refused && read != sizeof answered) throw std::runtime_error("the probe's answer was cut short (" + std::to_string(read) + " bytes)");
    return answered;
}

// Asks the probe in `owner` one question; its answer, or a failure that says why there is none.
template <class Q>
typename Q::Answer Ask(const Process& owner, const Q& question) {
    const protocol::Asked<Q> asked{protocol::KindOf<Q>::value, question};
    try {
        // The probe's own patience with a window, and the pipe's besides.
        const protocol::Answered<Q> answered = Bounded("the probe's question", [id = owner.Id(), asked] { return Transact(id, asked); }, 2 * kPatience);
        if (answered.Head.Result != protocol::Outcome::Answered) throw std::runtime_error(WhyUnanswered(answered.Head));
        return answered.Answer;
    } catch (const std::exception& e) {
        // A program that has died under the probe fails every reach into it: say so.
        throw std::runtime_error(e.what() + HowItEnded(owner));
    }
}

std::uint64_t Handle(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// Loads the probe into a program held at its entry point, has it make its pipe and starts its
// serving thread.
void ServeProbe(const Process& program) {
    Bounded("the probe", [process = program.Handle(), id = program.Id()] {
        const LoadedProbe probe(process, id);
        if (const DWORD error = RunRemoteThread(process, probe.Export("MakePipe"), nullptr))
            throw std::runtime_error("the probe could not make its pipe in the program (error " + std::to_string(error) + ")");
        StartRemoteThread(process, probe.Export("Serve"), "the probe's serving thread in the program under test");
    }, 3 * kPatience);
}

std::int64_t WindowsOf(const Process& process) {
    std::int64_t windows = 0;
    for (HWND top : process.TopLevelWindows()) {
        ++windows;
        EnumChildWindows(
            top,
            [](HWND, LPARAM count) -> BOOL {
                ++*reinterpret_cast<std::int64_t*>(count);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
    }
    return windows;
}

}  // namespace

Process LaunchWithProbe(const std::wstring& exe, std::optional<WORD> showCommand, const std::function<void(const Process&)>& beforeItRuns) {
    return Process::Launch(exe, showCommand, [&beforeItRuns](const Process& program) {
        ServeProbe(program);
        if (beforeItRuns) beforeItRuns(program);
    });
}

LPARAM PlaceRectangle(const Process& program, const RECT& rectangle) {
    return static_cast<LPARAM>(Ask(program, protocol::PlaceRectangle{rectangle}).Address);
}

std::optional<LOGFONTW> FontOf(const Process& owner, HWND window) {
    const auto answer = Ask(owner, protocol::Font{Handle(window)});
    if (!answer.HasFont) return std::nullopt;
    return answer.Font;
}

bool ShowsErrorIcon(const Process& owner, HWND iconStatic) { return Ask(owner, protocol::ErrorIcon{Handle(iconStatic)}).IsErrorIcon != 0; }

void StartCounting(const Process& program) { Ask(program, protocol::StartCounting{}); }

void SimulateMonitor(const Process& program, int ppi, SimulatedSystem system) { Ask(program, protocol::SimulateMonitor{ppi, system}); }

WindowIconSizes WindowIconsOf(const Process& owner, HWND window) {
    const auto answer = Ask(owner, protocol::WindowIcons{Handle(window)});
    return {{answer.Small[0], answer.Small[1]}, {answer.Big[0], answer.Big[1]}};
}

ScaledFrameRequests ScaledFrameRequested(const Process& program) {
    const auto answer = Ask(program, protocol::ScaledFrameRequests{});
    return {answer.Count, reinterpret_cast<HWND>(static_cast<std::uintptr_t>(answer.LastWindow)), answer.LastAnswer != 0};
}

Holdings HoldingsOf(const Process& program) {
    const auto answer = Ask(program, protocol::Holdings{});
    Holdings h;
    h.HeapBlocks = answer.HeapBlocks;
    h.HeapBytes = answer.HeapBytes;
    h.GdiObjects = answer.GdiObjects;
    h.DeviceContexts = answer.DeviceContexts;
    h.Windows = WindowsOf(program);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(program.Handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        throw LastError("GetProcessMemoryInfo");
    h.PrivateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    return h;
}

std::vector<std::string> Grown(const Holdings& before, const Holdings& after, std::int64_t heapSlack) {
    std::vector<std::string> grown;
    auto check = [&](const char* what, std::int64_t from, std::int64_t to) {
        if (to > from) grown.push_back(std::string(what) + ": " + std::to_string(from) + " -> " + std::to_string(to));
    };
    check("heap blocks", before.HeapBlocks, after.HeapBlocks);
    if (after.HeapBlocks <= before.HeapBlocks) check("heap bytes", before.HeapBytes + heapSlack, after.HeapBytes);
    check("GDI objects", before.GdiObjects, after.GdiObjects);
    check("device contexts", before.DeviceContexts, after.DeviceContexts);
    check("windows", before.Windows, after.Windows);
    return grown;
}

std::ostream& operator<<(std::ostream& out, const Holdings& h) {
    return out << "heap " << h.HeapBlocks << " blocks (" << h.HeapBytes << " bytes), GDI objects " << h.GdiObjects
               << ", device contexts " << h.DeviceContexts << ", windows " << h.Windows << "; process private "
               << h.PrivateBytes / 1024 << " KiB";
}

}  // namespace driver
