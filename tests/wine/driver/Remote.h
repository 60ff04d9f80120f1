#pragma once
// Reaching into another process: its memory and a thread of ours in it. Under Wine these wait
// for the process without a limit: the callers bound them (Reach.h).

#include <windows.h>

#include <cstddef>

#include "Base.h"

namespace driver {

// A block of memory in another process.
class RemoteMemory {
public:
    RemoteMemory(HANDLE process, std::size_t size);
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;
    ~RemoteMemory();
    void* Address() const { return address_; }
    void Write(const void* data, std::size_t size) const;

private:
    HANDLE process_;
    void* address_;
};

// Runs `start` on a new thread of the process and returns its exit code. Waits up to
// kThreadStart for the thread to run, starting it again when Wine lost it, then up to
// kPatience for it to finish.
DWORD RunRemoteThread(HANDLE process, LPTHREAD_START_ROUTINE start, void* parameter);
// Starts `start` on a new thread of the process that runs on after this returns, once the
// thread has run; starts it again when Wine lost it (`what` names it then).
void StartRemoteThread(HANDLE process, LPTHREAD_START_ROUTINE start, const char* what);
LPTHREAD_START_ROUTINE AsThreadStart(FARPROC procedure);

}  // namespace driver
