/*
 * Tests the binary form stream reader against three kinds of input: the compiled main form,
 * streams the writer makes from object trees, and short byte sequences put together by hand. Small
 * helpers build those sequences and the expected values, so a case spells out only the bytes or
 * properties it is about. Good input is compared as a whole tree, property order included. Bad
 * input has to raise EReadError with a particular message, and the parser of the textual form is
 * held to the same rule for line numbers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FormText.h"
#include "FormStreamWriter.h"
#include "fake/FakePlatform.h"
#include "ui/core/FormStream.h"

using namespace ui;

namespace {

// Taking ints lets one list mix character literals, lengths and values above 127 such as 0xFF,
// which a braced list of char could reject as narrowing.
std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int v : values) out.push_back(static_cast<std::byte>(v));
    return out;
}

// The first argument is taken by value, so the caller's bytes stay as they were and the result
// grows in the copy.
std::vector<std::byte> Concat(std::vector<std::byte> a, const std::vector<std::byte>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "TPF0", class TForm1, object Form1: a form stream up to its first property.
std::vector<std::byte> FormHead() {
    // The 6 and the 5 are the lengths of the names that follow them; change a name and its count
    // must change too.
    return Bytes({'T', 'P', 'F', '0', 6, 'T', 'F', 'o', 'r', 'm', '1', 5, 'F', 'o', 'r', 'm', '1'});
}

// A whole stream with one property, given as its bytes.
std::vector<std::byte> FormWithProperty(std::initializer_list<int> propertyAndValue) {
    // The first zero ends the property list and the second ends the list of children. An empty
    // argument therefore gives a complete form with no properties.
    return Concat(Concat(FormHead(), Bytes(propertyAndValue)), Bytes({0, 0}));
}

// These helpers fix the kind of a value as well as its content: Str and Id may hold the same text,
// yet one is a string and the other an identifier.
TValue Int(std::int64_t v) { return {v}; }
TValue Str(std::string s) { return {std::move(s)}; }
TValue Id(std::string s) { return {TIdent{std::move(s)}}; }

}  // namespace

TEST(MainFormStream, ReadsBackEveryValueInOrder) {
    const FormObject form = ReadFormStream(fake::CompiledMainForm());
    EXPECT_EQ(form.ClassName, "TForm1");
    EXPECT_EQ(form.Name, "Form1");
    const std::string caption = "GUI\u3000\u30D5\u30A9\u30FC\u30E0\u306E\u30B5\u30A4\u30BA\u5909\u66F4\u306B"
                                "\u30B3\u30F3\u30DD\u30FC\u30CD\u30F3\u30C8\u4F4D\u7F6E\u3092\u8FFD\u5F93";
    const std::vector<std::pair<std::string, TValue>> expected = {
        {"Left", Int(0)}, {"Top", Int(0)}, {"Caption", Str(caption)}, {"ClientHeight", Int(306)},
        {"ClientWidth", Int(554)}, {"Color", Id("clBtnFace")}, {"Font.Charset", Id("DEFAULT_CHARSET")},
        {"Font.Color", Id("clWindowText")}, {"Font.Height", Int(-11)}, {"Font.Name", Str("Tahoma")},
        {"Font.Style", {TSetValue{}}}, {"OldCreateOrder", {false}}, {"OnCreate", Id("FormCreate")},
        {"PixelsPerInch", Int(96)}, {"TextHeight", Int(13)},
    };
    EXPECT_EQ(form.Properties, expected);

    // An assertion that stops the test, because the indexing below needs all three children.
    ASSERT_EQ(form.Children.size(), 3u);
    const auto& memo = form.Children[0];
    const auto& button = form.Children[1];
    const auto& edit = form.Children[2];
    EXPECT_EQ(memo.ClassName + " " + memo.Name, "TMemo Memo1");
    EXPECT_EQ(memo.Properties, (std::vector<std::pair<std::string, TValue>>{
        {"Left", Int(8)}, {"Top", Int(35)}, {"Width", Int(538)}, {"Height", Int(263)},
        {"Lines.Strings", {TValueList{Str("Memo1")}}}, {"TabOrder", Int(0)}}));
    EXPECT_EQ(button.ClassName + " " + button.Name, "TButton Button1");
    EXPECT_EQ(button.Properties, (std::vector<std::pair<std::string, TValue>>{
        {"Left", Int(471)}, {"Top", Int(4)}, {"Width", Int(75)}, {"Height", Int(25)},
        {"Caption", Str("Button1")}, {"TabOrder", Int(1)}}));
    EXPECT_EQ(edit.ClassName + " " + edit.Name, "TEdit Edit1");
    EXPECT_EQ(edit.Properties, (std::vector<std::pair<std::string, TValue>>{
        {"Left", Int(279)}, {"Top", Int(4)}, {"Width", Int(193)}, {"Height", Int(21)},
        {"Text", Str("Edit1")}, {"TabOrder", Int(2)}}));
    for (const auto& child : form.Children) EXPECT_TRUE(child.Children.empty());
}

TEST(MainFormStream, CaptionIsStoredAsTwentySevenWideCharacters) {
    // The search covers only the length and the first four characters; the full text is compared
    // in the test above.
    const auto bytes = fake::CompiledMainForm();
    // vaWString, length 27, then 'G' 'U' 'I' U+3000 in UTF-16LE.
    const auto wide = Bytes({18, 27, 0, 0, 0, 'G', 0, 'U', 0, 'I', 0, 0x00, 0x30});
    auto it = std::search(bytes.begin(), bytes.end(), wide.begin(), wide.end());
    EXPECT_NE(it, bytes.end());
}

TEST(FormStream, WriterAndReaderRoundTripEveryValueKind) {
    FormObject obj{"TThing", "Thing1", {}, {}};
    // The integers need 8, 16, 32 and 64 bits in turn. The 300 characters exceed what a one-byte
    // length can count, and the wide text ends in a character beyond U+FFFF, which takes a
    // surrogate pair in UTF-16.
    obj.Properties = {
        {"Small", Int(-128)}, {"Medium", Int(30000)}, {"Large", Int(-2000000000)}, {"Huge", Int(1LL << 40)},
        {"Yes", {true}}, {"No", {false}}, {"Word", Id("clWindow")}, {"Empty", Str("")},
        {"Long", Str(std::string(300, 'x'))}, {"Wide", Str("\xC3\xA9\xF0\x9F\x98\x80")},
        {"Flags", {TSetValue{"fsBold", "fsItalic"}}}, {"Nested", {TValueList{Int(1), {TValueList{Str("a")}}}}},
    };
    obj.Children.push_back(FormObject{"TChild", "Child1", {{"X", Int(1)}}, {}});
    EXPECT_EQ(ReadFormStream(formc::WriteFormStream(obj)), obj);
}

TEST(FormStream, MalformedInputFailsWithAClearMessage) {
    struct Case {
        const char* name;
        std::vector<std::byte> data;
        const char* message;
    };
    auto deep = Bytes({'T', 'P', 'F', '0'});
    // Each round opens an object of class T named x, and its zero ends only the property list, so
    // the next round becomes its child. The 100 levels are never closed: the depth limit has to be
    // reported before the data runs out.
    for (int i = 0; i < 100; ++i) deep = Concat(deep, Bytes({1, 'T', 1, 'x', 0}));
    // Lengths are little-endian. The string claims 0x7FFFFFFF bytes; the wide string claims
    // 0x40000000 characters, whose byte count, 0x80000000, no longer fits a signed 32-bit integer.
    // Four 0xFF bytes read as -1, and 0x00, 0xD8 is the lone high surrogate U+D800.
    const Case cases[] = {
        {"empty", {}, "truncated signature"},
        {"wrong signature", Bytes({'T', 'P', 'F', '1', 0, 0}), "wrong signature"},
        {"truncated header", Bytes({'T', 'P', 'F', '0', 6, 'T', 'F'}), "truncated class name"},
        {"cut inside a value", Concat(FormHead(), Bytes({4, 'L', 'e', 'f', 't', 3, 1})), "truncated integer"},
        {"unknown value kind", FormWithProperty({4, 'L', 'e', 'f', 't', 5, 0, 0}), "unsupported value kind 5 in Form1.Left"},
        {"string longer than the data", FormWithProperty({1, 'S', 12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), "truncated string"},
        {"wide string longer than the data", FormWithProperty({1, 'S', 18, 0, 0, 0, 0x40, 'a', 0}), "truncated wide string"},
        {"negative length", FormWithProperty({1, 'S', 20, 0xFF, 0xFF, 0xFF, 0xFF}), "negative length"},
        {"unpaired surrogate", FormWithProperty({1, 'S', 18, 1, 0, 0, 0, 0x00, 0xD8}), "malformed UTF-16 in Form1.S"},
        {"bad UTF-8", FormWithProperty({1, 'S', 20, 1, 0, 0, 0, 0xFF}), "malformed UTF-8"},
        {"unterminated list", Concat(FormHead(), Bytes({1, 'L', 1, 2, 1})), "truncated list"},
        {"inherited object", Bytes({'T', 'P', 'F', '0', 0xF1, 0, 0}), "inherited and inline objects"},
        {"very deep nesting", deep, "nested deeper than 32"},
        {"trailing bytes", Concat(FormWithProperty({}), Bytes({'x'})), "unexpected bytes after the root object"},
    };
    for (const Case& c : cases) {
        try {
            ReadFormStream(c.data);
            // Reached only when nothing was thrown; it records a failure without ending the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.Message).find(c.message), std::string::npos) << c.name << ": " << e.Message;
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(std::string(e.Message).rfind("Invalid form stream", 0), 0u) << c.name;
        }
    }
}

TEST(FormText, ReportsTheLineOfAFault) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"object A: TA\n  X = 'open\nend\n", "line 2: unterminated string"},
        {"object A: TA\n  X 1\nend\n", "line 2: expected '='"},
        {"object A: TA\n  X = #99999\nend\n", "line 2: bad character code"},
        {"object A: TA\nend\nextra", "line 3: unexpected text"},
    };
    for (const Case& c : cases) {
        try {
            formc::ParseFormText(c.text);
            ADD_FAILURE() << c.text;
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message.find(c.message), std::string::npos) << e.Message;
        }
    }
}
