#pragma once
// The binary form-stream format ("TPF0"): a tree of objects, each with a class name, a name,
// properties in order and child objects. Reading checks every length against the data left,
// so malformed input ends in EReadError, never in a crash or an oversized allocation.

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Components.h"

namespace ui {

struct FormObject {
    std::string ClassName;
    std::string Name;
    std::vector<std::pair<std::string, TValue>> Properties;
    std::vector<FormObject> Children;
    friend bool operator==(const FormObject&, const FormObject&) = default;
};

// Value kinds of the format. Only those the layer reads are listed by name.
enum class TValueKind : std::uint8_t {
    vkNull = 0, vkList = 1, vkInt8 = 2, vkInt16 = 3, vkInt32 = 4, vkString = 6, vkIdent = 7,
    vkFalse = 8, vkTrue = 9, vkSet = 11, vkLString = 12, vkWString = 18, vkInt64 = 19, vkUtf8String = 20,
};

inline constexpr int MaxFormNesting = 32;

FormObject ReadFormStream(std::span<const std::byte> data);

// Sets the properties of `root` from a stream's root object and creates its children,
// storing each in the field of the same name. Errors name the component and the property.
void LoadComponent(TComponent& root, const FormObject& tree);

}  // namespace ui
