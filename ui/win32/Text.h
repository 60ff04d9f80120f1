#pragma once
// UTF-8 (the core's text) to and from UTF-16 (Windows' text), and the core's line breaks
// ("\n") as edit controls show them ("\r\n").

#include <string>
#include <string_view>

namespace ui::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

std::string ToWindowsLineBreaks(std::string_view text);

}  // namespace ui::win32
