// Strict reading of UTF-8 text that comes from files: one code point at a time, refusing what
// is not UTF-8 (stray continuation bytes, cut sequences, overlong forms, surrogates, code
// points beyond U+10FFFF). Pure functions; any thread may call them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The code point that starts at byte `at` of `text`, moving `at` past it; nothing (and `at`
// unchanged) when the bytes there are not UTF-8.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at);

// Whether XML 1.0 allows `c` in a document: tab, line feed, carriage return, and U+0020 to
// U+10FFFF without the surrogates, U+FFFE and U+FFFF.
bool is_xml_char(char32_t c);

// "U+0001", "U+1F600".
std::string code_point_name(char32_t c);

}  // namespace quorvane
