#pragma once
// What every part of the driver shares: its patience, its path and text conversions, and how
// it reports a call of the window system that failed.

#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shared/Utf16.h"
#include "shared/Wait.h"
#include "shared/WinePath.h"

namespace driver {

using namespace std::chrono_literals;
using polling::Duration;
using polling::kPatience;
using polling::WaitUntil;
using utf16::Narrow;
using utf16::Widen;
using winepath::WinePath;

inline std::runtime_error LastError(std::string_view what) {
    return std::runtime_error(std::string(what) + " failed, error " + std::to_string(GetLastError()));
}

inline DWORD Millis(Duration d) { return static_cast<DWORD>(d.count()); }

}  // namespace driver
