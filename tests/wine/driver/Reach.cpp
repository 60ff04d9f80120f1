// The driver's reaching worker: one thread that runs reaches one at a time, started again only
// when a reach has held it past its limit.
#include "Reach.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

namespace driver {

namespace {

// What the test and one worker share. The worker holds it too, so that a worker left blocked
// on a reach still has it when the reach comes back.
struct Worker {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Running = false;
    std::function<void()> Job;  // empty while idle
    // How long its reaches have waited for starts that Wine lost; read by the test's thread
    // when a reach runs out of time.
    std::atomic<Duration::rep> WaitedForLosses{0};
};

// The worker this thread is, if it is one.
thread_local Worker* self = nullptr;

void Serve(const std::shared_ptr<Worker>& worker) {
    self = worker.get();
    std::unique_lock lock(worker->Lock);
    worker->Running = true;
    worker->Changed.notify_all();
    for (;;) {
        worker->Changed.wait(lock, [&] { return static_cast<bool>(worker->Job); });
        std::function<void()> job = worker->Job;
        lock.unlock();
        job();  // catches what it throws
        lock.lock();
        worker->Job = nullptr;
        worker->Changed.notify_all();
    }
}

// A worker that runs, once Wine has started one.
std::shared_ptr<Worker> StartWorker() {
    for (int start = 1;; ++start) {
        auto worker = std::make_shared<Worker>();
        std::thread([worker] { Serve(worker); }).detach();
        std::unique_lock lock(worker->Lock);
        if (worker->Changed.wait_for(lock, kThreadStart, [&] { return worker->Running; })) return worker;
        NoteWineLossOrThrow("the driver's thread for reaching into the program", start, kThreadStart);
    }
}

std::shared_ptr<Worker> current;
std::atomic<int> lost{0};

}  // namespace

void NoteWineLossOrThrow(const std::string& what, int start, Duration waited) {
    if (self) self->WaitedForLosses += waited.count();
    std::fprintf(stderr, "driver: Wine lost %s (start %d of %d; %d lost in this run)\n", what.c_str(), start, kStartsBeforeGivingUp, ++lost);
    std::fflush(stderr);
    if (start == kStartsBeforeGivingUp)
        throw std::runtime_error("Wine lost " + what + " " + std::to_string(kStartsBeforeGivingUp) + " times in a row");
}

void RunOnWorker(const char* what, std::function<void()> job, Duration limit) {
    if (!current) current = StartWorker();
    const std::shared_ptr<Worker> worker = current;
    const Duration::rep lostBefore = worker->WaitedForLosses;
    std::unique_lock lock(worker->Lock);
    worker->Job = std::move(job);
    worker->Changed.notify_all();
    if (worker->Changed.wait_for(lock, limit, [&] { return !worker->Job; })) return;
    current = nullptr;
    const std::string bound = std::string(what) + " within " + std::to_string(limit.count()) + " ms";
    const Duration::rep lostMeanwhile = worker->WaitedForLosses - lostBefore;
    if (lostMeanwhile == 0) throw std::runtime_error("the program under test did not take " + bound);
    throw std::runtime_error("the driver did not finish " + bound + ": " + std::to_string(lostMeanwhile) +
                             " ms of it went to waiting for starts that Wine lost (above) and starting them again");
}

}  // namespace driver
