// The program under test as a process: launched, waited for, its windows found, ended.
#include "Process.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "Reach.h"
#include "Windows.h"

namespace driver {

namespace {

// The image's entry point. Not the program's first instruction: the loader runs the image's TLS
// callbacks before it (the C runtime has some), and the imported DLLs' initialisers.
std::uintptr_t EntryPoint(HANDLE process, void* imageBase) {
    auto read = [&](std::uintptr_t at, void* into, std::size_t size) {
        SIZE_T done = 0;
        if (!ReadProcessMemory(process, reinterpret_cast<void*>(at), into, size, &done) || done != size)
            throw LastError("ReadProcessMemory");
    };
    const auto base = reinterpret_cast<std::uintptr_t>(imageBase);
    IMAGE_DOS_HEADER dos{};
    read(base, &dos, sizeof dos);
    IMAGE_NT_HEADERS nt{};
    read(base + static_cast<std::uintptr_t>(dos.e_lfanew), &nt, sizeof nt);
    return base + nt.OptionalHeader.AddressOfEntryPoint;
}

// A one-byte breakpoint written over an instruction of another process, and taken out again;
// bounded, as VirtualProtectEx is a call queued to the process under Wine (Reach.h).
class Breakpoint {
public:
    Breakpoint(HANDLE process, std::uintptr_t at) : process_(process), at_(reinterpret_cast<void*>(at)) {
        Bounded("the entry point's breakpoint", [this] { Write(0xCC, &kept_); });
    }
    void Remove() {
        Bounded("the entry point's breakpoint taken out", [this] { Write(kept_, nullptr); });
    }
    std::uintptr_t Address() const { return reinterpret_cast<std::uintptr_t>(at_); }

private:
    void Write(BYTE value, BYTE* previous) {
        DWORD protection = 0;
        if (!VirtualProtectEx(process_, at_, 1, PAGE_EXECUTE_READWRITE, &protection)) throw LastError("VirtualProtectEx");
        SIZE_T done = 0;
        if (previous && (!ReadProcessMemory(process_, at_, previous, 1, &done) || done != 1)) throw LastError("ReadProcessMemory");
        if (!WriteProcessMemory(process_, at_, &value, 1, &done) || done != 1) throw LastError("WriteProcessMemory");
        VirtualProtectEx(process_, at_, 1, protection, &protection);
        FlushInstructionCache(process_, at_, 1);
    }

    HANDLE process_;
    void* at_;
    BYTE kept_ = 0;
};

// Runs a process started under our debugging to its entry point, holds its main thread there
// and lets the process go: only once the loader is done may a thread of ours run in it (the
// loader's own breakpoint comes with its lock held).
void HoldAtItsEntryPoint(const PROCESS_INFORMATION& info) {
    const auto deadline = GetTickCount64() + Millis(kPatience);
    std::optional<Breakpoint> entry;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        DEBUG_EVENT event{};
        if (now >= deadline || !WaitForDebugEvent(&event, static_cast<DWORD>(deadline - now)))
            throw std::runtime_error("the program did not reach its entry point within " + std::to_string(kPatience.count()) + " ms");
        DWORD answer = DBG_CONTINUE;
        if (event.dwProcessId != info.dwProcessId) {
            // A process that Wine lost while starting it may still report its end.
        } else if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
            char code[16];
            std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(event.u.ExitProcess.dwExitCode));
            throw std::runtime_error(std::string("the program ended before its entry point, exit code ") + code);
        } else if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            entry.emplace(info.hProcess, EntryPoint(info.hProcess, event.u.CreateProcessInfo.lpBaseOfImage));
        } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT) {
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        } else if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT) {
            const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
            const bool atEntry = entry && record.ExceptionCode == EXCEPTION_BREAKPOINT &&
                                 reinterpret_cast<std::uintptr_t>(record.ExceptionAddress) == entry->Address();
            if (atEntry) {
                // Back to the entry's own instruction, and held there.
                entry->Remove();
                CONTEXT context{};
                context.ContextFlags = CONTEXT_CONTROL;
                if (!GetThreadContext(info.hThread, &context)) throw LastError("GetThreadContext");
                context.Rip = entry->Address();
                if (!SetThreadContext(info.hThread, &context)) throw LastError("SetThreadContext");
                if (SuspendThread(info.hThread) == static_cast<DWORD>(-1)) throw LastError("SuspendThread");
                ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
                DebugSetProcessKillOnExit(FALSE);
                if (!DebugActiveProcessStop(info.dwProcessId)) throw LastError("DebugActiveProcessStop");
                return;
            }
            // Every breakpoint before the entry point is passed as handled, not only the loader's
            // own (the one a debugger is given); any other exception is the program's.
            if (record.ExceptionCode != EXCEPTION_BREAKPOINT) answer = DBG_EXCEPTION_NOT_HANDLED;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
    }
}

}  // namespace

Process Process::Launch(const std::wstring& exe, std::optional<WORD> showCommand,
                        const std::function<void(const Process&)>& beforeItRuns) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (showCommand) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = *showCommand;
    }
    std::wstring commandLine = L"\"" + exe + L"\"";
    PROCESS_INFORMATION info{};
    const DWORD flags = beforeItRuns ? DEBUG_ONLY_THIS_PROCESS : 0;
    // ERROR_INTERNAL_ERROR is Wine's word for a new process whose first thread it lost before
    // the thread reported to the wineserver: none of the program has run yet.
    for (int start = 1; !CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &info);
         ++start) {
        if (GetLastError() != ERROR_INTERNAL_ERROR) throw LastError("CreateProcessW " + Narrow(exe));
        NoteWineLossOrThrow("the process it started for " + Narrow(exe) + " (CreateProcessW error 1359)", start, Duration::zero());
    }
    Process p;
    p.process_.Reset(info.hProcess);
    p.thread_.Reset(info.hThread);
    p.id_ = info.dwProcessId;
    if (beforeItRuns) {
        HoldAtItsEntryPoint(info);
        beforeItRuns(p);
        if (ResumeThread(info.hThread) == static_cast<DWORD>(-1)) throw LastError("ResumeThread");
    }
    // Not an error when it times out: a program stuck before its loop shows up as a missing
    // window, which the test reports better.
    WaitForInputIdle(info.hProcess, Millis(kPatience));
    return p;
}

// A moved-from Process holds a null handle, so its destructor ends nothing and only the last owner
// kills the program.
Process::~Process() { Kill(); }

// A wait of zero only polls: a timeout means the process has not ended. With no process the answer
// is false.
bool Process::Running() const { return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

std::optional<DWORD> Process::WaitForExit(Duration limit) const {
    // Empty also when there is no process at all, so a caller cannot take an empty result alone as
    // proof that it runs.
    if (!process_ || WaitForSingleObject(process_.Get(), Millis(limit)) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.Get(), &code)) return std::nullopt;
    return code;
}

void Process::Kill() {
    if (!Running()) return;
    // HowItEnded would show this code as 0x0000DEAD, which tells a killed program from one that
    // exited by itself. TerminateProcess returns before the process is gone, hence the wait.
    TerminateProcess(process_.Get(), 0xDEAD);
    WaitForSingleObject(process_.Get(), Millis(kPatience));
}

// Hidden windows are included; WaitForWindow filters by visibility itself.
std::vector<HWND> Process::TopLevelWindows() const {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{id_, {}};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(l);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == s.pid) s.found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Process::WaitForWindow(std::wstring_view className, bool visible, Duration limit) const {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND w : TopLevelWindows()) {
                if (ClassName(w) == className && (!visible || IsWindowVisible(w))) {
                    found = w;
                    return true;
                }
            }
            // Ends the wait early once the program is gone, since no window can appear any more;
            // `found` is then still null, as after a timeout.
            return !Running();
        },
        limit);
    return found;
}

std::string HowItEnded(const Process& program) {
    const auto ended = program.WaitForExit(Duration::zero());
    if (!ended) return "";
    char code[16];
    // Eight hexadecimal digits show exception codes in their usual form, so an access violation
    // reads 0xC0000005.
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(*ended));
    return std::string("; the program under test has ended, exit code ") + code;
}

}  // namespace driver
