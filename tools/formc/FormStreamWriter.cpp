#include "FormStreamWriter.h"

#include <limits>

#include "Utf.h"

namespace formc {

namespace {

using ui::EReadError;
using ui::FormObject;
using ui::TIdent;
using ui::TSetValue;
using ui::TValue;
using ui::TValueList;
using ui::TValueKind;

class StreamWriter {
public:
    // Moves the buffer out, so a writer serves for one tree; WriteFormStream makes a new one for
    // each call.
    std::vector<std::byte> Finish(const FormObject& root) {
        Raw("TPF0");
        Object(root);
        return std::move(out_);
    }

private:
    void Byte(std::uint8_t b) { out_.push_back(static_cast<std::byte>(b)); }
    void Raw(std::string_view s) { for (char c : s) Byte(static_cast<std::uint8_t>(c)); }
    void LittleEndian(std::uint64_t v, int size) {
        for (int i = 0; i < size; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Kind(TValueKind k) { Byte(static_cast<std::uint8_t>(k)); }

    void ShortString(const std::string& s) {
        if (s.size() > 255) throw EReadError("name longer than 255 bytes: " + s.substr(0, 32) + "...");
        for (char c : s)
            if (static_cast<unsigned char>(c) >= 0x80) throw EReadError("name is not ASCII: " + s);
        Byte(static_cast<std::uint8_t>(s.size()));
        Raw(s);
    }

    void Object(const FormObject& obj) {
        ShortString(obj.ClassName);
        ShortString(obj.Name);
        for (const auto& [name, value] : obj.Properties) {
            ShortString(name);
            Value(value);
        }
        // A zero stands where the next property name's length would, and so ends the properties;
        // the zero after the children ends those in place of a class name's length.
        Byte(0);
        for (const FormObject& child : obj.Children) Object(child);
        Byte(0);
    }

    void Integer(std::int64_t v) {
        if (v >= std::numeric_limits<std::int8_t>::min() && v <= std::numeric_limits<std::int8_t>::max()) {
            Kind(TValueKind::vkInt8);
            LittleEndian(static_cast<std::uint64_t>(v), 1);
        } else if (v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max()) {
            Kind(TValueKind::vkInt16);
            LittleEndian(static_cast<std::uint64_t>(v), 2);
        } else if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
            Kind(TValueKind::vkInt32);
            LittleEndian(static_cast<std::uint64_t>(v), 4);
        } else {
            Kind(TValueKind::vkInt64);
            LittleEndian(static_cast<std::uint64_t>(v), 8);
        }
    }

    // ASCII text goes as a byte string; anything else as UTF-16, as the format's readers expect.
    void String(const std::string& s) {
        bool ascii = true;
        for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            if (s.size() <= 255) {
                Kind(TValueKind::vkString);
                Byte(static_cast<std::uint8_t>(s.size()));
            } else {
                Kind(TValueKind::vkLString);
                LittleEndian(s.size(), 4);
            }
            Raw(s);
            return;
        }
        auto wide = ui::Utf8ToUtf16(s);
        if (!wide) throw EReadError("string is not valid UTF-8");
        Kind(TValueKind::vkWString);
        LittleEndian(wide->size(), 4);
        for (char16_t c : *wide) LittleEndian(c, 2);
    }

    void Value(const TValue& value) {
        if (const auto* i = std::get_if<std::int64_t>(&value.V)) {
            Integer(*i);
        } else if (const auto* s = std::get_if<std::string>(&value.V)) {
            String(*s);
        } else if (const auto* id = std::get_if<TIdent>(&value.V)) {
            Kind(TValueKind::vkIdent);
            ShortString(id->Name);
        } else if (const auto* b = std::get_if<bool>(&value.V)) {
            Kind(*b ? TValueKind::vkTrue : TValueKind::vkFalse);
        } else if (const auto* set = std::get_if<TSetValue>(&value.V)) {
            Kind(TValueKind::vkSet);
            for (const std::string& item : *set) ShortString(item);
            Byte(0);
        } else if (const auto* list = std::get_if<TValueList>(&value.V)) {
            Kind(TValueKind::vkList);
            for (const TValue& item : *list) Value(item);
            Kind(TValueKind::vkNull);
        }
    }

    std::vector<std::byte> out_;
};

}  // namespace

std::vector<std::byte> WriteFormStream(const FormObject& root) { return StreamWriter().Finish(root); }

}  // namespace formc
