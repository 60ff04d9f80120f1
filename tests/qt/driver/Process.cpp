// A child process of the test: forked with its environment and log, stopped by its pid.
#include "Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace xdriver {

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                 const std::filesystem::path& log, int inheritFd) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A driver stopped by a signal (a script's TERM, a test's time running out) runs no
        // destructor: its children are asked to end with it, so that none outlives it. (Not
        // one started as another user: changing credentials clears the request.)
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        if (!log.empty()) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
        }
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) dup2(devNull, 0);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != inheritFd) close(fd);
        execvp(args[0], args.data());
        _exit(127);
    }
    pid_ = pid;
}

Process::Process(Process&& other) noexcept : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

Process::~Process() { Stop(); }

bool Process::Running() { return pid_ > 0 && !WaitForExit(0ms); }

std::optional<int> Process::WaitForExit(Duration limit) {
    if (status_ || pid_ <= 0) return status_;
    WaitUntil(
        [&] {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_.has_value();
        },
        limit);
    return status_;
}

void Process::Signal(int signal) const {
    if (pid_ > 0 && !status_) kill(pid_, signal);
}

void Process::Stop() {
    if (pid_ <= 0 || status_) return;
    kill(pid_, SIGTERM);
    if (WaitForExit(5s)) return;
    kill(pid_, SIGKILL);
    WaitForExit(5s);
}

}  // namespace xdriver
