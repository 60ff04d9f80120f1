#pragma once
// Waiting for something another process does, always with a deadline: the test drivers of
// both programs and the benchmark drivers poll the same way, so that a slow machine only
// ever costs time up to a known bound and never hangs a run.
//
// Plain C++20, no header of any platform.

#include <chrono>
#include <thread>

namespace polling {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// How long a window may take to appear, settle or go away. Generous: a loaded build machine
// is slow, and a test only waits this long when it is about to fail anyway.
inline constexpr Duration kPatience = 20s;

// Polls `done` every `interval` until it holds or `limit` has passed; returns its last answer,
// so a condition that comes true just at the deadline still counts.
template <class Condition>
bool WaitUntil(Condition&& done, Duration limit = kPatience, Duration interval = 20ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(interval);
    }
}

}  // namespace polling
