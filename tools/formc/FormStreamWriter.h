#pragma once
// Writing the binary form-stream format: what the form compiler makes of a form's text, and
// what tests make of a form tree. The program itself only reads streams.

#include <cstddef>
#include <vector>

#include "FormStream.h"

namespace formc {

// Throws ui::EReadError for what the format cannot hold: a name longer than 255 bytes or not
// ASCII, a string that is not UTF-8.
std::vector<std::byte> WriteFormStream(const ui::FormObject& root);

}  // namespace formc
