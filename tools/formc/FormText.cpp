/*
 * Reads a form's text into a tree by recursive descent, straight from the characters with no
 * separate token pass. The methods share one cursor and a line count: each starts at the cursor
 * and leaves it just past what it consumed. The first character of a value decides which method
 * reads it, and objects and lists recurse. The first error throws EReadError with the line the
 * cursor has reached, so no partial tree comes back.
 */
#include "FormText.h"

#include <cctype>
#include <charconv>
#include <string>

#include "Utf.h"

namespace formc {

namespace {

using ui::EReadError;
using ui::FormObject;
using ui::TValue;

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Takes exactly one root object; only white space and comments may follow its 'end'.
    FormObject Parse() {
        FormObject root = Object();
        SkipSpace();
        if (pos_ != text_.size()) Fail("unexpected text after the final 'end'");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw EReadError("line " + std::to_string(line_) + ": " + why);
    }

    void SkipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') ++line_;
            // A comment is skipped up to its newline but not past it, so that the next pass counts
            // the line.
            if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
                continue;
            }
            if (!std::isspace(static_cast<unsigned char>(c))) break;
            ++pos_;
        }
    }

    // Skips space but does not consume `c`: after true the cursor is on it, and callers step over
    // it with a plain ++pos_.
    bool Peek(char c) {
        SkipSpace();
        return pos_ < text_.size() && text_[pos_] == c;
    }

    void Expect(char c) {
        if (!Peek(c)) Fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    static bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    // The dot makes a dotted property such as Font.Height one name.
    static bool IdentPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

    std::string Word() {
        SkipSpace();
        if (pos_ >= text_.size() || !IdentStart(text_[pos_])) Fail("expected a name");
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IdentPart(text_[pos_])) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    FormObject Object() {
        if (Word() != "object") Fail("expected 'object'");
        FormObject obj;
        obj.Name = Word();
        Expect(':');
        obj.ClassName = Word();
        while (true) {
            // Telling a child from a property takes reading a word ahead. For a child the cursor
            // goes back, because Object() reads the keyword itself; the line count goes back with
            // it, or the newlines skipped before the word would be counted twice.
            const std::size_t mark = pos_;
            const int markLine = line_;
            const std::string word = Word();
            if (word == "end") return obj;
            if (word == "object") {
                pos_ = mark;
                line_ = markLine;
                obj.Children.push_back(Object());
                continue;
            }
            Expect('=');
            obj.Properties.emplace_back(word, Value());
        }
    }

    TValue Value() {
        SkipSpace();
        if (pos_ >= text_.size()) Fail("expected a value");
        const char c = text_[pos_];
        if (c == '\'' || c == '#') return {String()};
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return {Integer()};
        if (c == '[') return {Set()};
        if (c == '(') return {List()};
        const std::string word = Word();
        // Case matters here: `true` is not a bool but becomes an identifier.
        if (word == "True") return {true};
        if (word == "False") return {false};
        return {ui::TIdent{word}};
    }

    // Value() has already seen a digit or '-' at the cursor. A lone '-' or a number beyond 64 bits
    // ends in "bad integer".
    std::int64_t Integer() {
        const std::size_t start = pos_;
        if (text_[pos_] == '-') ++pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, v);
        if (ec != std::errc() || end != text_.data() + pos_) Fail("bad integer");
        return v;
    }

    // 'text', #code and their concatenation, possibly across lines with '+'.
    std::string String() {
        // Pieces are joined as UTF-16 because a #code is one UTF-16 unit: #55357#56832 are two
        // halves of one character, U+1F600, and neither could be converted to UTF-8 alone.
        std::u16string wide;
        while (true) {
            SkipSpace();
            if (pos_ < text_.size() && text_[pos_] == '\'') {
                ++pos_;
                std::string piece;
                while (true) {
                    if (pos_ >= text_.size() || text_[pos_] == '\n') Fail("unterminated string");
                    if (text_[pos_] == '\'') {
                        // A doubled quote is a quote in the text: 'It''s' gives It's.
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                            piece += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    piece += text_[pos_++];
                }
                const auto w = ui::Utf8ToUtf16(piece);
                if (!w) Fail("string is not valid UTF-8");
                wide += *w;
            } else if (pos_ < text_.size() && text_[pos_] == '#') {
                ++pos_;
                const std::size_t start = pos_;
                while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
                unsigned code = 0;
                const auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, code);
                // The code is decimal and must have at least one digit; 65535 is the largest that
                // fits a unit.
                if (start == pos_ || ec != std::errc() || code > 0xFFFF) Fail("bad character code");
                wide += static_cast<char16_t>(code);
            } else if (pos_ < text_.size() && text_[pos_] == '+' && !wide.empty()) {
                ++pos_;
            } else {
                break;
            }
        }
        const auto utf8 = ui::Utf16ToUtf8(wide);
        if (!utf8) Fail("string holds an unpaired surrogate");
        return *utf8;
    }

    ui::TSetValue Set() {
        Expect('[');
        ui::TSetValue items;
        // An empty set is settled first, since the loop demands a name each time round; for the
        // same reason a comma right before ']' is an error.
        if (Peek(']')) {
            ++pos_;
            return items;
        }
        while (true) {
            items.push_back(Word());
            if (Peek(']')) {
                ++pos_;
                return items;
            }
            Expect(',');
        }
    }

    // Items follow one another without commas and may be lists themselves. If the text ends before
    // ')', Value() fails, which also keeps the loop from running on.
    ui::TValueList List() {
        Expect('(');
        ui::TValueList items;
        while (!Peek(')')) items.push_back(Value());
        ++pos_;
        return items;
    }

    // A view, not a copy: the text must outlive the parser.
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

FormObject ParseFormText(std::string_view text) { return Parser(text).Parse(); }

}  // namespace formc
