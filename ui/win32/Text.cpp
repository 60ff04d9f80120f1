// Text between the core's UTF-8 and Windows' UTF-16.
#include "Text.h"

#include "ui/core/Utf.h"

namespace ui::win32 {

// Text that fails to convert comes back whole as a single U+FFFD; no part of it is kept.
std::wstring Widen(std::string_view utf8) {
    const auto wide = Utf8ToUtf16(utf8);
    if (!wide) return L"\uFFFD";
    return std::wstring(wide->begin(), wide->end());
}

std::string Narrow(std::wstring_view utf16) {
    const auto narrow = Utf16ToUtf8(std::u16string(utf16.begin(), utf16.end()));
    // These bytes are U+FFFD in UTF-8, the same fallback as Widen's.
    return narrow ? *narrow : "\xEF\xBF\xBD";
}

std::string ToWindowsLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "\n" already preceded by "\r" gains nothing: "a\nb\r\n" becomes "a\r\nb\r\n", and a
        // second pass changes nothing.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace ui::win32
