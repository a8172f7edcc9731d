// The escapes spreadsheet writers put into cell texts for characters XML cannot carry
// literally: "_xHHHH_" stands for the UTF-16 code unit HHHH ("_x000D_" is a carriage return),
// and "_x005F_" for an underscore that would otherwise start one ("_x005F_x0041_" is the text
// "_x0041_"). Internal to the .xlsx reader; pure function.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::xlsx {

// Appends to `out` `text` with every escape replaced by what it stands for, from the left, each
// escape read once. A surrogate pair given as two escapes becomes its one character; a lone
// surrogate becomes U+FFFD.
void decode_string_escapes(std::string_view text, std::string& out);

}  // namespace quorvane::xlsx
