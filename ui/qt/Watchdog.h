#pragma once
// A watchdog that ends the process if what it guards has not finished in time: for a teardown
// that can hang in a library, when nothing is left to do but end.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ui::qt {

class Watchdog {
public:
    // Unless destroyed within `limit`, ends the process with the program's exit code, 0.
    explicit Watchdog(std::chrono::seconds limit);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace ui::qt
