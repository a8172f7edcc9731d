/*
 * Turns code points into text, and a streamed part into UTF-8 by way of append_utf8 where it has
 * to be decoded. Utf8Stream::feed settles the form from the first two bytes and keeps it, so one
 * stream serves one part, its chunks fed in order. A chunk may end inside a unit or between two
 * surrogates: pending_ and high_surrogate_ carry the first half into the next call.
 */
#include "formats/utf8.h"

#include <cstdio>

namespace quorvane {

std::string code_point_name(char32_t c)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

void append_utf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC gives 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, the bytes E2 82 AC.
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

Utf8Stream::Utf8Stream(std::function<void(std::string_view chunk)> take) : take_(std::move(take)) {}

void Utf8Stream::feed(std::string_view chunk)
{
    if (form_ == Form::Utf8) {
        take_(chunk);
        return;
    }
    pending_.append(chunk);
    if (form_ == Form::Unknown) {
        if (pending_.size() < 2) {
            return;
        }
        // A part without a mark opens with "<" as XML requires: a NUL beside it, which UTF-8
        // text never holds, shows UTF-16 and its byte order.
        if (pending_.starts_with("\xFF\xFE")) {
            form_ = Form::Utf16Le;
            pending_.erase(0, 2);
        } else if (pending_.starts_with("\xFE\xFF")) {
            form_ = Form::Utf16Be;
            pending_.erase(0, 2);
        } else if (pending_.starts_with(std::string_view("<\0", 2))) {
            form_ = Form::Utf16Le;
        } else if (pending_.starts_with(std::string_view("\0<", 2))) {
            form_ = Form::Utf16Be;
        } else {
            form_ = Form::Utf8;
            take_(pending_);
            pending_.clear();
            return;
        }
    }
    std::string text;
    // A two-byte unit that is no surrogate grows to at most three bytes.
    text.reserve(pending_.size() * 3 / 2);
    std::size_t at = 0;
    for (; at + 2 <= pending_.size(); at += 2) {
        const auto first = static_cast<unsigned char>(pending_[at]);
        const auto second = static_cast<unsigned char>(pending_[at + 1]);
        const char32_t unit = form_ == Form::Utf16Le ? (first | second << 8) : (first << 8 | second);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (high_surrogate_ != 0) {
                append_utf8(text, 0xFFFD);
            }
            // Nothing is written yet: the unit that completes the pair may come only with the next
            // chunk.
            high_surrogate_ = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF && high_surrogate_ != 0) {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
            append_utf8(text, 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00));
        } else {
            if (high_surrogate_ != 0) {
                append_utf8(text, 0xFFFD);
            }
            append_utf8(text, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
        high_surrogate_ = 0;
    }
    // An odd last byte stays, to become the first half of the next chunk's first unit.
    pending_.erase(0, at);
    if (!text.empty()) {
        take_(text);
    }
}

}  // namespace quorvane
