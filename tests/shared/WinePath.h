#pragma once
// Paths between the build machine and the Windows programs that run under Wine: the test
// driver, the benchmark driver and the showcase all name files the build machine's way
// ("/work/x/A.exe") and hand them to Windows calls.

#include <windows.h>

#include <string>
#include <string_view>

#include "Utf16.h"

namespace winepath {

// A build machine's path as Wine's programs name it. Wine maps the build machine's root to
// drive Z:, and starts a program in the Windows name of the directory it was started from, so
// a relative path is resolved against the current directory: at once, so that it still names
// the same file when handed to another program or after the directory changes. A Windows path
// (C:\x, C:/x, \\server\x) is only given Windows separators.
inline std::wstring WinePath(std::string_view hostPath) {
    std::wstring path = utf16::Widen(hostPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (path.empty()) return path;
    if (hostPath.front() == '/') return L"Z:" + path;
    const bool windowsPath = path.front() == L'\\' || (path.size() >= 2 && path[1] == L':');
    if (windowsPath) return path;
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

}  // namespace winepath
