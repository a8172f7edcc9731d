#include "merge/table_value.h"

#include <string>

#include "formats/utf8.h"
#include "texts/messages.h"

namespace quorvane {

void check_table_value(std::string_view text, std::string_view file, std::string_view sheet, CellPosition position)
{
    const auto refuse = [&](const std::string& cause) {
        throw RefusedValueError(texts::value_refused(file, sheet, cell_reference_text(position), cause));
    };
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Printable ASCII, most of most tables, needs no decoding.
        if (const auto byte = static_cast<unsigned char>(text[at]); byte >= 0x20 && byte < 0x80) {
            ++units;
            ++at;
            continue;
        }
        // As does a whole three-byte character below U+FFFE that is no surrogate: most of
        // Chinese text. Anything else is decoded and judged below.
        if (const auto byte = static_cast<unsigned char>(text[at]); (byte & 0xF0) == 0xE0 && text.size() - at >= 3) {
            const auto second = static_cast<unsigned char>(text[at + 1]);
            const auto third = static_cast<unsigned char>(text[at + 2]);
            const char32_t c = (byte & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
            if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80 && c >= 0x800 &&
                (c < 0xD800 || (c >= 0xE000 && c <= 0xFFFD))) {
                ++units;
                at += 3;
                continue;
            }
        }
        const auto c = next_code_point(text, at);
        if (!c) {
            refuse(texts::value_not_utf8());
        }
        if (!is_xml_char(*c)) {
            refuse(texts::value_character_refused(code_point_name(*c)));
        }
        units += *c > 0xFFFF ? 2 : 1;
    }
    if (units > kMaxCellCharacters) {
        refuse(texts::value_too_long(units, kMaxCellCharacters));
    }
}

}  // namespace quorvane
