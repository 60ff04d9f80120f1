#pragma once
// A program under test as a separate process: started as a launcher starts it, waited for,
// its top-level windows found, and ended by its handle if the test has not closed it.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Base.h"

namespace driver {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE h) : h_(h) {}
    UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.h_, nullptr));
        return *this;
    }
    ~UniqueHandle() { Reset(); }
    void Reset(HANDLE h = nullptr) {
        if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
        h_ = h;
    }
    HANDLE Get() const { return h_; }
    explicit operator bool() const { return h_ && h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_ = nullptr;
};

// A program under test. Ends it by its process handle if the test has not closed it.
class Process {
public:
    // Starts `exe`; with a show command, passes it the way a launcher does (STARTUPINFO).
    // `beforeItRuns` gets the process held at its entry point, every DLL it imports loaded
    // (its TLS callbacks have run: they come before the entry point).
    static Process Launch(const std::wstring& exe, std::optional<WORD> showCommand = std::nullopt,
                          const std::function<void(const Process&)>& beforeItRuns = {});
    Process() = default;  // no process
    Process(Process&&) = default;
    Process& operator=(Process&&) = default;
    ~Process();

    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_.Get(); }
    bool Running() const;
    // The exit code once the process has ended within `limit`; nothing if it still runs.
    std::optional<DWORD> WaitForExit(Duration limit = kPatience) const;
    // Ends the process if it still runs; used when a test gives up on it.
    void Kill();

    // Top-level windows of this process, in z-order.
    std::vector<HWND> TopLevelWindows() const;
    // The first top-level window of this process with the class, once it exists (and is
    // visible, when asked for).
    HWND WaitForWindow(std::wstring_view className, bool visible = true, Duration limit = kPatience) const;

private:
    UniqueHandle process_;
    UniqueHandle thread_;
    DWORD id_ = 0;
};

// For a failure's message: how the program has ended, if it has; empty while it runs.
std::string HowItEnded(const Process& program);

}  // namespace driver
