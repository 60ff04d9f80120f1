#pragma once
// UTF-8 (the core's text) to and from UTF-16 (Windows' text), with line breaks converted
// between "\n" and the "\r\n" that edit controls show.

#include <string>
#include <string_view>

namespace ui::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

std::string ToWindowsLineBreaks(std::string_view text);
std::string FromWindowsLineBreaks(std::string_view text);

}  // namespace ui::win32
