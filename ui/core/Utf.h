#pragma once
// Conversions between the core's UTF-8 text and UTF-16, as form streams and Windows hold it.

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Nothing when the input is not well-formed (an unpaired surrogate, a bad byte sequence).
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

}  // namespace ui
