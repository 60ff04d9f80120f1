#pragma once
// Reaching into another process with a bound on the wait. Wine carries out another process's
// VirtualAllocEx, VirtualFreeEx, VirtualProtectEx and CreateRemoteThread as calls queued to it,
// and the caller waits without a limit; so each reach runs on a worker thread of the driver,
// and the test waits for it only so long. One worker serves many reaches: Wine, on a loaded
// machine, now and then loses a thread it starts (its first request never reaches the
// wineserver), and a thread per reach blamed the program under test for it.

#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Base.h"

namespace driver {

// Wine losing what it started (a thread, a process) is not the program's fault: the driver
// starts it again, this many starts in all. Each loss is named on standard error with a count
// for the run, since a loss that grew common would slow every test.
inline constexpr int kStartsBeforeGivingUp = 3;
// How long Wine may take to run a thread it has started, on a loaded machine. A thread that
// has not run by then never does: Wine lost it.
inline constexpr Duration kThreadStart = 10s;
// Names the loss of start `start` of `what`, and the time the driver waited for it; throws
// when that was the last start allowed.
void NoteWineLossOrThrow(const std::string& what, int start, Duration waited);

// Runs `job`, the reach `what`, on the driver's reaching worker; throws if it has not finished
// within `limit`, blaming the program under test, or the driver when its own restarts of what
// Wine lost took part of the time. The worker is then left to it, blocked, and the next reach
// gets a new one.
void RunOnWorker(const char* what, std::function<void()> job, Duration limit);

// Runs `work`, which reaches into the program under test, and gives up after `limit`.
template <class F>
auto Bounded(const char* what, F work, Duration limit = kPatience) {
    using Result = decltype(work());
    auto outcome = std::make_shared<std::promise<Result>>();
    std::future<Result> result = outcome->get_future();
    auto job = [outcome, work = std::move(work)]() mutable {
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
    };
    RunOnWorker(what, std::move(job), limit);
    return result.get();
}

}  // namespace driver
