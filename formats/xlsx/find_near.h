// Finding the next tag in a part's text. Internal to the .xlsx reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace quorvane::xlsx {

// The first `c` at or after `from` in `text`, or npos. Text between tags is mostly a few bytes,
// too few for a call to pay: those are looked at in place before the rest is searched.
inline std::size_t find_near(std::string_view text, char c, std::size_t from)
{
    const std::size_t near_end = std::min(text.size(), from + 16);
    for (std::size_t at = from; at < near_end; ++at) {
        if (text[at] == c) {
            return at;
        }
    }
    return text.find(c, near_end);
}

}  // namespace quorvane::xlsx
