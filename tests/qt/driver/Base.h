#pragma once
// What every part of the driver shares: its patience, the oracle's types, and reading the
// files the programs of a session leave behind.

#include <chrono>
#include <filesystem>
#include <string>

#include "shared/Expectations.h"
#include "shared/Wait.h"

namespace xdriver {

using namespace std::chrono_literals;
using expectations::Box;
using expectations::ClientSize;
using expectations::FormLayout;
using polling::Duration;
using polling::kPatience;
using polling::WaitUntil;

// Starting a program (Qt, fontconfig, the window manager's placement) can take longer still
// while other builds share the machine's cores.
inline constexpr Duration kStartPatience = 60s;

// A file's whole content, as the programs of a session leave logs and answers; empty if it
// cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// A new folder of the test's own under /tmp, named from `prefix`, removed with all it holds.
struct TemporaryFolder {
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    std::filesystem::path Path;
};
// A copy of `file` (its permissions too) in `folder`, made if need be: for what must be reached
// by a path of the test's choosing rather than the build tree's, which may be anywhere.
std::filesystem::path CopyInto(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace xdriver
