#pragma once
// Reaching into another process with a bound on the wait. Wine carries out another process's
// VirtualAllocEx and CreateRemoteThread as calls queued to that process, and the caller waits
// for the answer without any limit: a program that never picks the call up would hold the
// test until the harness ends it. So every reach runs on a worker thread of the driver, and
// the test waits for it only so long.
//
// The worker lives for many reaches. Wine, on a loaded machine, now and then loses a thread
// it starts: the thread's first request never reaches the wineserver and the thread ends
// without a word (the trace shows new_thread and resume_thread, then nothing of the thread,
// and no such thread is left in the process). A thread per reach met that in most storms on
// a loaded machine and blamed the program under test for it; a worker known to run does not.

#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Base.h"

namespace driver {

// Wine losing what it started (a thread, a process) on a loaded machine is not the program's
// fault, and the driver starts it again, up to this many times. Each loss is named on standard
// error with a count for the run, since a loss that grew common would slow every test.
inline constexpr int kStartsBeforeGivingUp = 3;
// How long Wine may take to run a thread it has started, on a loaded machine. A thread that
// has not run by then never does: Wine lost it.
inline constexpr Duration kThreadStart = 10s;
void NoteWineLoss(const std::string& what, int start);

// Runs `job` on the driver's reaching worker; false if it has not finished within `limit`.
// The worker is then left to it, blocked, and the next reach gets a new one.
bool RunOnWorker(std::function<void()> job, Duration limit);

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
    if (!RunOnWorker(std::move(job), limit))
        throw std::runtime_error(std::string("the program under test did not take ") + what + " within " +
                                 std::to_string(limit.count()) + " ms");
    return result.get();
}

}  // namespace driver
