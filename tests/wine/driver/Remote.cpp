// Memory and threads of ours in another process.
#include "Remote.h"

#include "Process.h"
#include "Reach.h"

namespace driver {

// Commits the block in the other process, so address_ has meaning only there and the driver
// reaches it through Write and Read. `process` is borrowed and must stay open as long as this
// object lives.
RemoteMemory::RemoteMemory(HANDLE process, std::size_t size)
    : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
    if (!address_) throw LastError("VirtualAllocEx");
}

RemoteMemory::~RemoteMemory() {
    // MEM_RELEASE requires a size of zero and gives back the whole allocation.
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
}

void RemoteMemory::Write(const void* data, std::size_t size) const {
    SIZE_T done = 0;
    // A partial copy counts as a failure too, so a caller never goes on with half a block.
    if (!WriteProcessMemory(process_, address_, data, size, &done) || done != size) throw LastError("WriteProcessMemory");
}

namespace {

// Whether a thread has ever run: Wine gives a thread its TEB when the thread first reports to
// the wineserver, so one it lost has none.
bool HasRun(HANDLE thread) {
    struct BasicInformation {
        LONG ExitStatus;
        void* TebBaseAddress;
        void* ClientId[2];
        ULONG_PTR AffinityMask;
        LONG Priority;
        LONG BasePriority;
    } info{};
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    constexpr int kThreadBasicInformation = 0;
    // Unknown counts as run: the wait goes on, and a real hang is still reported as one.
    return !query || query(thread, kThreadBasicInformation, &info, sizeof info, nullptr) != 0 || info.TebBaseAddress;
}

}  // namespace

DWORD RunRemoteThread(HANDLE process, LPTHREAD_START_ROUTINE start, void* parameter) {
    for (int attempt = 1;; ++attempt) {
        UniqueHandle thread(CreateRemoteThread(process, nullptr, 0, start, parameter, 0, nullptr));
        if (!thread) throw LastError("CreateRemoteThread");
        if (WaitForSingleObject(thread.Get(), Millis(kThreadStart)) == WAIT_TIMEOUT && !HasRun(thread.Get())) {
            NoteWineLossOrThrow("the thread it started in the program under test", attempt, kThreadStart);
            continue;
        }
        if (WaitForSingleObject(thread.Get(), Millis(kPatience)) != WAIT_OBJECT_0)
            throw std::runtime_error("a thread in the program under test did not finish");
        DWORD code = 0;
        GetExitCodeThread(thread.Get(), &code);
        return code;
    }
}

void StartRemoteThread(HANDLE process, LPTHREAD_START_ROUTINE start, const char* what) {
    for (int attempt = 1;; ++attempt) {
        UniqueHandle thread(CreateRemoteThread(process, nullptr, 0, start, nullptr, 0, nullptr));
        if (!thread) throw LastError("CreateRemoteThread");
        if (WaitUntil([&] { return HasRun(thread.Get()); }, kThreadStart)) return;
        NoteWineLossOrThrow(what, attempt, kThreadStart);
    }
}

LPTHREAD_START_ROUTINE AsThreadStart(FARPROC procedure) {
    // Through the one function pointer type every other converts to without complaint.
    return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(procedure));
}

}  // namespace driver
