#pragma once
// The program under measurement as a child process: started with its arguments, ended with
// the benchmark (also when the benchmark dies: it asks for TERM on its parent's death), and
// stopped by its pid when it goes out of scope, TERM first, then KILL after 5 s.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace live {

class Program {
public:
    Program(const char* who, char** argv) {
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error(std::string(who) + ": fork failed");
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            execvp(argv[0], argv);
            _exit(127);
        }
    }
    ~Program() {
        kill(pid_, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

}  // namespace live
