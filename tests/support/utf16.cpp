/*
 * Decodes UTF-8 one code point at a time and writes each as one or two 16-bit units in the chosen
 * byte order.
 */
#include "support/utf16.h"

namespace quorvane::testing {

std::string utf16_with_bom(std::string_view utf8, bool little_endian)
{
    std::string out;
    const auto put_unit = [&](char32_t unit) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        out += little_endian ? low : high;
        out += little_endian ? high : low;
    };
    put_unit(0xFEFF);
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t index = 1; index < length; ++index) {
            c = c << 6 | (static_cast<unsigned char>(utf8[at + index]) & 0x3F);
        }
        at += length;
        if (c >= 0x10000) {
            // Surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
            put_unit(0xD800 + ((c - 0x10000) >> 10));
            put_unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put_unit(c);
        }
    }
    return out;
}

}  // namespace quorvane::testing
