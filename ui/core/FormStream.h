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
enum class ValueKind : std::uint8_t {
    Null = 0, List = 1, Int8 = 2, Int16 = 3, Int32 = 4, String = 6, Ident = 7,
    False = 8, True = 9, Set = 11, LString = 12, WString = 18, Int64 = 19, Utf8String = 20,
};

inline constexpr int MaxFormNesting = 32;

FormObject ReadFormStream(std::span<const std::byte> data);

// Sets the properties of `root` from a stream's root object and creates its children,
// storing each in the field of the same name. Errors name the component and the property.
void LoadComponent(TComponent& root, const FormObject& tree);

}  // namespace ui
