// The program under test as a process: launched, waited for, its windows found, ended.
#include "Process.h"

#include <cstdio>

#include "Windows.h"

namespace driver {

Process Process::Launch(const std::wstring& exe, std::optional<WORD> showCommand,
                        const std::function<void(const Process&)>& beforeItRuns) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (showCommand) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = *showCommand;
    }
    // CreateProcessW may write to the command line, so it gets a mutable buffer. The quotes keep a
    // path with spaces together as one argument.
    std::wstring commandLine = L"\"" + exe + L"\"";
    PROCESS_INFORMATION info{};
    const DWORD flags = beforeItRuns ? CREATE_SUSPENDED : 0;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &info))
        throw LastError("CreateProcessW " + Narrow(exe));
    Process p;
    // The handles are owned before the hook runs: if the hook or ResumeThread fails, destroying
    // `p` ends the suspended process.
    p.process_.Reset(info.hProcess);
    p.thread_.Reset(info.hThread);
    p.id_ = info.dwProcessId;
    if (beforeItRuns) {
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
