#pragma once
// A child process of the test, started with an environment of its own and a log, and ended
// by its pid (SIGTERM, then SIGKILL) if it still runs when dropped, or sent SIGTERM when the
// test itself ends without dropping it.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Base.h"

namespace xdriver {

class Process {
public:
    // Starts `argv` with `env` added to this process's environment; its standard output and
    // error go to `log` when given.
    // `inheritFd`, when not -1, stays open in the child.
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
            const std::filesystem::path& log = {}, int inheritFd = -1);
    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    ~Process();

    pid_t Pid() const { return pid_; }
    bool Running();
    // The exit status once the process has ended within `limit`: its exit code, or 128 + the
    // signal that ended it.
    std::optional<int> WaitForExit(Duration limit = kPatience);
    void Stop();
    void Signal(int signal) const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace xdriver
