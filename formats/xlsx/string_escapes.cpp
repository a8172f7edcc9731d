/*
 * Replaces "_xHHHH_" escapes in one pass from left to right, appending to the caller's string.
 * Text without "_x" is copied whole; otherwise each position yields either one byte as it stands
 * or one decoded character. Decoded output is never looked at again, so an underscore that came
 * from an escape cannot start another.
 */
#include "formats/xlsx/string_escapes.h"

#include <optional>

#include "formats/utf8.h"

namespace quorvane::xlsx {
namespace {

constexpr std::size_t kEscapeLength = 7;  // "_xHHHH_"

// The code unit of the escape at `at`, or nothing when none starts there.
std::optional<char32_t> escape_at(std::string_view text, std::size_t at)
{
    // The length test comes first to keep the indexing in range; `at` never passes the end, so the
    // subtraction cannot wrap.
    if (text.size() - at < kEscapeLength || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
        return std::nullopt;
    }
    char32_t unit = 0;
    for (std::size_t index = at + 2; index < at + 6; ++index) {
        const char c = text[index];
        unit <<= 4;
        if (c >= '0' && c <= '9') {
            unit |= static_cast<char32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            unit |= static_cast<char32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            unit |= static_cast<char32_t>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
    }
    return unit;
}

}  // namespace

void decode_string_escapes(std::string_view text, std::string& out)
{
    if (text.find("_x") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out.reserve(out.size() + text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto unit = escape_at(text, at);
        if (!unit) {
            out += text[at++];
            continue;
        }
        at += kEscapeLength;
        char32_t c = *unit;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A following escape that is no low surrogate is not consumed here; the next round
            // decodes it by itself.
            const auto low = escape_at(text, at);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                // D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (*low - 0xDC00);
                at += kEscapeLength;
            }
        }
        // Office suites show a surrogate without its partner as the replacement character.
        append_utf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
}

}  // namespace quorvane::xlsx
