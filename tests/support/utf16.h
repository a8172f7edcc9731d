// UTF-8 test texts written as UTF-16 with a byte-order mark, as some writers store parts.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::testing {

// `utf8` (valid UTF-8) as UTF-16, little- or big-endian, after its byte-order mark.
std::string utf16_with_bom(std::string_view utf8, bool little_endian = true);

}  // namespace quorvane::testing
