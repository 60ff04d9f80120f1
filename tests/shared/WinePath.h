#pragma once
// Paths and text between the build machine and the Windows programs that run under Wine:
// the test driver, the benchmark driver and the showcase all name files the build machine's
// way ("/work/x/A.exe") and hand them to Windows calls.

#include <windows.h>

#include <string>
#include <string_view>

namespace winepath {

inline std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

inline std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// A build machine's absolute path as Wine's programs name it: Wine maps the root to drive Z:.
// Anything else (already a Windows path, or relative) is only given Windows separators.
inline std::wstring WinePath(std::string_view hostPath) {
    std::wstring path = Widen(hostPath);
    if (!path.empty() && path.front() == L'/') path.insert(0, L"Z:");
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

}  // namespace winepath
