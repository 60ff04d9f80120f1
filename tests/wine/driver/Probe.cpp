// The probe loaded into the program under test before it runs, and asked questions on its pipe.
#include "Probe.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <functional>
#include <ostream>

#include "Reach.h"
#include "Remote.h"
#include "probe/ProbeRequest.h"

namespace driver {

namespace {

// The probe's StartServing as loaded into the process: loads the probe there and finds it at
// the same offset from the module's base as here.
LPTHREAD_START_ROUTINE RemoteProbe(HANDLE process, DWORD processId) {
    const std::wstring path = WinePath(DRIVER_PROBE_DLL);
    const HMODULE local = LoadLibraryW(path.c_str());
    if (!local) throw LastError("LoadLibraryW " + Narrow(path));
    const auto offset = reinterpret_cast<std::uintptr_t>(GetProcAddress(local, "StartServing")) - reinterpret_cast<std::uintptr_t>(local);

    // Kernel32 is at the same address in every process of a session.
    const RemoteMemory name(process, (path.size() + 1) * sizeof(wchar_t));
    name.Write(path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    const auto loadLibrary = AsThreadStart(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW"));
    if (RunRemoteThread(process, loadLibrary, name.Address()) == 0)
        throw std::runtime_error("the program under test could not load the probe");

    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    if (!snapshot) throw LastError("CreateToolhelp32Snapshot");
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    wchar_t localName[MAX_PATH] = {};
    GetModuleFileNameW(local, localName, MAX_PATH);
    const std::wstring wanted = localName;
    const std::wstring baseName = wanted.substr(wanted.find_last_of(L"\\/") + 1);
    for (BOOL more = Module32FirstW(snapshot.Get(), &module); more; more = Module32NextW(snapshot.Get(), &module)) {
        if (CompareStringOrdinal(module.szModule, -1, baseName.c_str(), -1, TRUE) == CSTR_EQUAL)
            return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<std::uintptr_t>(module.modBaseAddr) + offset);
    }
    throw std::runtime_error("the probe is not among the modules of the program under test");
}

// What a question takes besides the window.
using Asking = std::function<void(ProbeRequest&)>;

// One question on the probe's pipe and its answer, or why there is none.
ProbeRequest Transact(DWORD processId, const ProbeRequest& request) {
    wchar_t name[64];
    ProbePipeName(processId, name);
    ProbeRequest answer;
    DWORD read = 0;
    if (!CallNamedPipeW(name, const_cast<ProbeRequest*>(&request), sizeof request, &answer, sizeof answer, &read, Millis(kPatience))) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            throw std::runtime_error("the probe does not serve in the program under test: it is loaded as the program starts (LaunchWithProbe)");
        throw LastError("CallNamedPipe to the probe");
    }
    if (read != sizeof answer) throw std::runtime_error("the probe's answer was cut short (" + std::to_string(read) + " bytes)");
    return answer;
}

ProbeRequest Probe(const Process& owner, ProbeQuestion question, HWND window = nullptr, Asking asking = {}) {
    ProbeRequest request;
    request.Question = question;
    request.Window = reinterpret_cast<std::uintptr_t>(window);
    if (asking) asking(request);
    try {
        // The probe's own patience with a window, and the pipe's besides.
        const ProbeRequest answer = Bounded("the probe", [id = owner.Id(), request] { return Transact(id, request); }, 2 * kPatience);
        switch (answer.Outcome) {
        case 0:
            if (answer.Answered) return answer;
            break;
        case 3: throw std::runtime_error(std::string("the program makes GDI objects with ") + answer.Named + ", which the probe does not count");
        case 4: throw std::runtime_error(std::string("the probe cannot rewire the program's imports: ") + (*answer.Named ? answer.Named : "VirtualProtect") + " failed");
        case 5: throw std::runtime_error("the program imports a density function the simulated Windows lacks");
        }
        throw std::runtime_error("the probe got no answer from the window (code " + std::to_string(answer.Outcome) + ")");
    } catch (const std::exception& e) {
        // A program that has died under the probe fails every reach into it: say so.
        throw std::runtime_error(e.what() + HowItEnded(owner));
    }
}

// Loads the probe into a program held before its first instruction and has it serve.
void ServeProbe(const Process& program) {
    Bounded("the probe", [process = program.Handle(), id = program.Id()] {
        const DWORD error = RunRemoteThread(process, RemoteProbe(process, id), nullptr);
        if (error != 0) throw std::runtime_error("the probe could not start serving in the program (error " + std::to_string(error) + ")");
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
    const ProbeRequest answer = Probe(program, ProbeQuestion::PlaceRectangle, nullptr, [&rectangle](ProbeRequest& request) { request.Rectangle = rectangle; });
    return static_cast<LPARAM>(answer.RectangleAddress);
}

std::optional<LOGFONTW> FontOf(const Process& owner, HWND window) {
    const ProbeRequest answer = Probe(owner, ProbeQuestion::Font, window);
    if (!answer.HasFont) return std::nullopt;
    return answer.Font;
}

bool ShowsErrorIcon(const Process& owner, HWND iconStatic) {
    return Probe(owner, ProbeQuestion::ErrorIcon, iconStatic).IsErrorIcon != 0;
}

void StartCounting(const Process& program) { Probe(program, ProbeQuestion::StartCounting); }

void SimulateMonitor(const Process& program, int ppi, SimulatedSystem system) {
    Probe(program, ProbeQuestion::SimulateMonitor, nullptr, [ppi, system](ProbeRequest& request) {
        request.MonitorPpi = ppi;
        request.System = system;
    });
}

WindowIconSizes WindowIconsOf(const Process& owner, HWND window) {
    const ProbeRequest answer = Probe(owner, ProbeQuestion::WindowIcons, window);
    return {{answer.SmallIcon[0], answer.SmallIcon[1]}, {answer.BigIcon[0], answer.BigIcon[1]}};
}

ScaledFrameRequests ScaledFrameRequested(const Process& program) {
    const ProbeRequest answer = Probe(program, ProbeQuestion::ScaledFrameRequests);
    return {answer.ScaledFrameRequests, reinterpret_cast<HWND>(static_cast<std::uintptr_t>(answer.ScaledFrameWindow)),
            answer.ScaledFrameAnswer != 0};
}

Holdings HoldingsOf(const Process& program) {
    const ProbeRequest answer = Probe(program, ProbeQuestion::Holdings);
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
