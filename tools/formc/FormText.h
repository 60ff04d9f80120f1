#pragma once
// The readable text form of a form description:
//
//   object Form1: TForm1
//     Caption = 'Hello'#12288'world'
//     Font.Style = []
//     object Memo1: TMemo
//       Lines.Strings = ('first' 'second')
//     end
//   end
//
// Strings are quoted ('' for a quote) and may be joined with #code characters; True and False
// are booleans, other bare words identifiers, [..] sets and (..) lists.

#include <string_view>

#include "FormStream.h"

namespace formc {

// Throws ui::EReadError naming the line of the first fault.
ui::FormObject ParseFormText(std::string_view text);

}  // namespace formc
