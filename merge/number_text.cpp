/*
 * Writes a double in the fewest digits that read back as the same value.
 */
#include "merge/number_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace quorvane {

std::string number_text(double number)
{
    const double magnitude = std::fabs(number);
    // Zero is kept out of the small magnitudes, so it becomes "0.0".
    const bool exponent = magnitude >= 1e16 || (magnitude != 0 && magnitude < 1e-4);
    std::array<char, 64> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                       exponent ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buffer.data(), written.ptr);
    // 300 becomes "300.0", while 1e16 stays "1e+16".
    if (!exponent && text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

}  // namespace quorvane
