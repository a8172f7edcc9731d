// UTF-8 as the formats write it and UTF-16 parts turned into it. Any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorvane {

// Appends the UTF-8 form of `c`, which must be a Unicode scalar value.
void append_utf8(std::string& text, char32_t c);

// Passes a part on as UTF-8 while it streams in: a part that starts with a UTF-16 byte-order
// mark is decoded, the mark dropped; any other part goes on unchanged. Units that are no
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
