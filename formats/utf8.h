// UTF-8 as the formats and the merge layer read and write it, the characters XML allows, and
// UTF-16 parts turned into UTF-8. Reading is strict: what is not UTF-8 (stray continuation
// bytes, cut sequences, overlong forms, surrogates, code points beyond U+10FFFF) is refused.
// Pure functions; any thread may call them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The code point that starts at byte `at` of `text`, moving `at` past it; nothing (and `at`
// unchanged) when the bytes there are not UTF-8. Inline: table values and the XML check read
// every character with it.
inline std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at)
{
    if (at >= text.size()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t index = 1; index < length; ++index) {
        const auto byte = static_cast<unsigned char>(text[at + index]);
        if ((byte & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = c << 6 | (byte & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    at += length;
    return c;
}

// Whether XML 1.0 allows `c` in a document: tab, line feed, carriage return, and U+0020 to
// U+10FFFF without the surrogates, U+FFFE and U+FFFF. Inline: the XML check asks it of every
// character of every part.
constexpr bool is_xml_char(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
        (c >= 0x10000 && c <= 0x10FFFF);
}

// "U+0001", "U+1F600".
std::string code_point_name(char32_t c);

// Appends the UTF-8 form of `c`, which must be a Unicode scalar value.
void append_utf8(std::string& text, char32_t c);

// Passes a part on as UTF-8 while it streams in: a part in UTF-16, told by its byte-order
// mark or by a NUL beside its first "<", is decoded, the mark dropped; any other part goes on
// unchanged. Units that are no
// UTF-16 become U+FFFD: the part's own check refuses them before they matter.
class Utf8Stream {
public:
    explicit Utf8Stream(std::function<void(std::string_view chunk)> take);

    void feed(std::string_view chunk);

private:
    enum class Form { Unknown, Utf8, Utf16Le, Utf16Be };

    std::function<void(std::string_view chunk)> take_;
    Form form_ = Form::Unknown;
    // Bytes held until there are enough to decide the form or to make a whole unit.
    std::string pending_;
    char32_t high_surrogate_ = 0;
};

}  // namespace quorvane
