#pragma once
// Reaching into another process: its memory, a thread of ours in it, and a bound on every
// such reach, since under Wine the process itself carries them out.

#include <windows.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>

#include "Base.h"

namespace driver {

// Runs `work`, which reaches into another process, and gives up after `limit`. Wine carries
// out another process's VirtualAllocEx, WriteProcessMemory and CreateRemoteThread as calls
// queued to that process, and the caller waits for the answer without any limit: a program
// that never picks the call up would hold the test until the harness ends it. On giving up
// the worker is left behind, blocked; it ends with the test's process.
template <class F>
auto Bounded(const char* what, F work, Duration limit = kPatience) {
    using Result = decltype(work());
    auto outcome = std::make_shared<std::promise<Result>>();
    std::future<Result> result = outcome->get_future();
    std::thread([outcome, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                outcome->set_value();
            } else {
                outcome->set_value(work());
            }
        } catch (...) {
            outcome->set_exception(std::current_exception());
        }
    }).detach();
    if (result.wait_for(limit) != std::future_status::ready)
        throw std::runtime_error(std::string("the program under test did not take ") + what + " within " +
                                 std::to_string(limit.count()) + " ms");
    return result.get();
}

// A block of memory in another process, released with it unless it is left to the process.
class RemoteMemory {
public:
    RemoteMemory(HANDLE process, std::size_t size);
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;
    ~RemoteMemory();
    void* Address() const { return address_; }
    void Write(const void* data, std::size_t size) const;
    void Read(void* data, std::size_t size) const;
    // The process may still read the block after the test has stopped waiting for it: it
    // goes with the process.
    void LeaveToTheProcess() { address_ = nullptr; }

private:
    HANDLE process_;
    void* address_;
};

// Runs `start` on a new thread of the process and returns its exit code.
DWORD RunRemoteThread(HANDLE process, LPTHREAD_START_ROUTINE start, void* parameter);
LPTHREAD_START_ROUTINE AsThreadStart(FARPROC procedure);

}  // namespace driver
