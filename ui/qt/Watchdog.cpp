// A watchdog that ends the process if what it guards has not finished in time.
#include "Watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace ui::qt {

Watchdog::Watchdog(std::chrono::seconds limit)
    : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!finished_.wait_for(lock, limit, [this] { return done_; })) {
              std::fflush(nullptr);
              std::_Exit(0);  // the program's exit code on every path
          }
      }) {}

Watchdog::~Watchdog() {
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    finished_.notify_one();
    thread_.join();
}

}  // namespace ui::qt
