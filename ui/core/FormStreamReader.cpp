// Reading the binary form-stream format into a tree of objects, every length checked.
#include "FormStream.h"

#include <cstring>
#include <string_view>

#include "Utf.h"

namespace ui {

namespace {

// Decodes a binary form stream into a FormObject tree, throwing EReadError with a byte offset on
// malformed input. ByteReader holds the one cursor and checks the remaining length before each
// read moves it. StreamParser descends recursively over that reader: an object reads its names,
// its properties and then its children, and a property's value may be a list of further values.
// Since everything shares the cursor, the order of reads is the format itself.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::byte> data) : data_(data) {}

    std::size_t Remaining() const { return data_.size() - pos_; }
    std::size_t Position() const { return pos_; }

    // Compares with what is left instead of adding to pos_, so a huge count cannot wrap round. As
    // pos_ moves only after this check, it never passes the end and Remaining cannot underflow.
    void Need(std::size_t count, const char* what) const {
        if (count > Remaining())
            Fail(std::string("truncated ") + what + ": needs " + std::to_string(count) + " bytes, " +
                 std::to_string(Remaining()) + " left");
    }
    std::uint8_t Peek(const char* what) const {
        Need(1, what);
        return static_cast<std::uint8_t>(data_[pos_]);
    }
    std::uint8_t U8(const char* what) {
        Need(1, what);
        return static_cast<std::uint8_t>(data_[pos_++]);
    }
    // The lowest byte comes first: 34 12 gives 0x1234. The result is unsigned, so callers that
    // need a sign must narrow it.
    std::uint64_t LittleEndian(std::size_t size, const char* what) {
        Need(size, what);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
        pos_ += size;
        return v;
    }
    std::span<const std::byte> Bytes(std::size_t count, const char* what) {
        Need(count, what);
        auto s = data_.subspan(pos_, count);
        pos_ += count;
        return s;
    }
    // A byte-counted name: class names, object names, property names, identifiers.
    std::string ShortString(const char* what) {
        // A zero count gives an empty string, which Object and Set take as the end of their lists.
        const std::size_t n = U8(what);
        auto bytes = Bytes(n, what);
        return Latin1(bytes);
    }

    // Each byte becomes the code point of the same value, then UTF-8: 0xE9 turns into the two
    // bytes C3 A9.
    static std::string Latin1(std::span<const std::byte> bytes) {
        std::u16string wide;
        wide.reserve(bytes.size());
        for (std::byte b : bytes) wide += static_cast<char16_t>(b);
        return *Utf16ToUtf8(wide);  // Latin-1 is always well-formed
    }

    [[noreturn]] void Fail(const std::string& why) const { FailAt(pos_, why); }
    [[noreturn]] static void FailAt(std::size_t offset, const std::string& why) {
        throw EReadError("Invalid form stream at offset " + std::to_string(offset) + ": " + why);
    }

private:
    // A view, not a copy: the caller's bytes must outlive the reader.
    std::span<const std::byte> data_;
    std::size_t pos_ = 0;
};

class StreamParser {
public:
    explicit StreamParser(std::span<const std::byte> data) : in_(data) {}

    FormObject Parse() {
        auto sig = in_.Bytes(4, "signature");
        if (std::memcmp(sig.data(), "TPF0", 4) != 0) in_.Fail("wrong signature (expected TPF0)");
        FormObject root = Object(1);
        // The root must use up the stream, so leftover bytes are an error.
        if (in_.Remaining() != 0) in_.Fail(std::to_string(in_.Remaining()) + " unexpected bytes after the root object");
        return root;
    }

private:
    FormObject Object(int depth) {
        // The root is at depth 1 and each child one deeper, which bounds the recursion a stream
        // can cause.
        if (depth > MaxFormNesting) in_.Fail("objects nested deeper than " + std::to_string(MaxFormNesting));
        // A prefix byte 0xF0..0xFF marks inherited or inline objects, which forms here never use.
        if ((in_.Peek("object header") & 0xF0) == 0xF0) in_.Fail("inherited and inline objects are not supported");
        FormObject obj;
        obj.ClassName = in_.ShortString("class name");
        if (obj.ClassName.empty()) in_.Fail("object without a class name");
        obj.Name = in_.ShortString("object name");
        while (true) {
            std::string prop = in_.ShortString("property name");
            if (prop.empty()) break;
            TValue value = Value(depth, obj.Name + "." + prop);
            obj.Properties.emplace_back(std::move(prop), std::move(value));
        }
        while (in_.Peek("child list") != 0) obj.Children.push_back(Object(depth + 1));
        // Consumes the zero byte that ended the loop. It cannot be mistaken for a child, whose
        // first byte is the length of a class name that may not be empty.
        in_.U8("child list");
        return obj;
    }

    TValue Value(int depth, const std::string& where) {
        // Taken before the kind byte is read, so the error below points at that byte and not past
        // it.
        const std::size_t at = in_.Position();
        const auto kind = in_.U8("value kind");
        switch (static_cast<TValueKind>(kind)) {
        case TValueKind::vkInt8: return {Signed<std::int8_t>()};
        case TValueKind::vkInt16: return {Signed<std::int16_t>()};
        case TValueKind::vkInt32: return {Signed<std::int32_t>()};
        case TValueKind::vkInt64: return {Signed<std::int64_t>()};
        case TValueKind::vkFalse: return {false};
        case TValueKind::vkTrue: return {true};
        case TValueKind::vkIdent: return {TIdent{in_.ShortString("identifier")}};
        // The inner read takes the one-byte count first, leaving the cursor on the text that Bytes
        // then returns.
        case TValueKind::vkString: return {ByteReader::Latin1(in_.Bytes(in_.U8("string"), "string"))};
        case TValueKind::vkLString: return {ByteReader::Latin1(in_.Bytes(Length("string"), "string"))};
        case TValueKind::vkUtf8String: return {Utf8String(where)};
        case TValueKind::vkWString: return {WideString(where)};
        case TValueKind::vkSet: return {Set()};
        case TValueKind::vkList: return {List(depth, where)};
        default: in_.FailAt(at, "unsupported value kind " + std::to_string(kind) + " in " + where);
        }
    }

    template <class Int>
    std::int64_t Signed() {
        // Narrowing to Int first restores the sign: the byte 0xFF becomes -1 as an 8-bit integer,
        // where widening it directly would give 255.
        return static_cast<std::int64_t>(static_cast<Int>(in_.LittleEndian(sizeof(Int), "integer")));
    }

    std::string Utf8String(const std::string& where) {
        auto bytes = in_.Bytes(Length("UTF-8 string"), "UTF-8 string");
        std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // The conversion serves only as a validity check; the original bytes are what is returned.
        if (!Utf8ToUtf16(text)) in_.Fail("malformed UTF-8 in " + where);
        return text;
    }

    std::string WideString(const std::string& where) {
        const std::size_t chars = Length("wide string");
        // The length counts characters of two bytes each. With 5 bytes left, 5 / 2 allows 2
        // characters, so a length of 3 fails here, before the buffer is allocated.
        if (chars > in_.Remaining() / 2)
            in_.Fail("truncated wide string: needs " + std::to_string(chars) + " characters, " +
                     std::to_string(in_.Remaining()) + " bytes left");
        auto bytes = in_.Bytes(chars * 2, "wide string");
        std::u16string wide(chars, u'\0');
        for (std::size_t i = 0; i < chars; ++i)
            wide[i] = static_cast<char16_t>(static_cast<unsigned>(bytes[2 * i]) | (static_cast<unsigned>(bytes[2 * i + 1]) << 8));
        auto text = Utf16ToUtf8(wide);
        if (!text) in_.Fail("malformed UTF-16 in " + where);
        return std::move(*text);
    }

    TSetValue Set() {
        TSetValue items;
        // An empty element name ends the set, so an empty set is a single zero byte.
        for (std::string item = in_.ShortString("set element"); !item.empty(); item = in_.ShortString("set element"))
            items.push_back(std::move(item));
        return items;
    }

    TValueList List(int depth, const std::string& where) {
        // Depth carries on from the enclosing object: a list in an object at depth 3 starts at 3,
        // and a list inside it is at 4. Nested lists therefore share the objects' limit.
        if (depth > MaxFormNesting) in_.Fail("lists nested deeper than " + std::to_string(MaxFormNesting));
        TValueList items;
        while (in_.Peek("list") != static_cast<std::uint8_t>(TValueKind::vkNull)) items.push_back(Value(depth + 1, where));
        // Steps over the vkNull byte that closed the list, which the loop only peeked at.
        in_.U8("list");
        return items;
    }

    // A 32-bit length; checked against the data left before anything is allocated.
    std::size_t Length(const char* what) {
        // Read as signed, so FF FF FF FF is -1 and rejected, not taken for a length of about 4 GB.
        const auto n = static_cast<std::int32_t>(in_.LittleEndian(4, what));
        if (n < 0) in_.Fail(std::string("negative length of ") + what);
        return static_cast<std::size_t>(n);
    }

    ByteReader in_;
};

}  // namespace

// The bytes are needed only during this call, as the parser that views them is a temporary.
FormObject ReadFormStream(std::span<const std::byte> data) { return StreamParser(data).Parse(); }

}  // namespace ui
