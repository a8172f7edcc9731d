// Escapes in cell texts decode as the spreadsheet reads them.
#include "formats/xlsx/string_escapes.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quorvane::xlsx {
namespace {

struct EscapeCase {
    const char* name;
    const char* stored;
    // A std::string with its own length, because the decoded text may contain a NUL, at which a C
    // string would end.
    std::string text;
};

void PrintTo(const EscapeCase& c, std::ostream* out)
{
    *out << c.name;
}

class StringEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(StringEscapes, DecodeAsTheSpreadsheetReadsThem)
{
    // The decoder appends to its output, so the text already there must survive in front of the
    // decoded part.
    std::string text = "kept ";
    decode_string_escapes(GetParam().stored, text);
    EXPECT_EQ(text, "kept " + GetParam().text);
}

// Decoding is a single pass: "_x005F_" yields an underscore, and the "x0041_" after it is not
// joined to that underscore to form a new escape. A surrogate pair becomes one character, 0xD83D
// and 0xDE00 giving 0x10000 + 0x3D*0x400 + 0x200 = 0x1F600. A surrogate without its partner
// becomes U+FFFD, one for each, and the text after it is still decoded. Malformed escapes stay as
// they were stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringEscapes,
    ::testing::Values(EscapeCase{"none", "李四_x", "李四_x"}, EscapeCase{"carriage_return", "a_x000D_\nb", "a\r\nb"},
                      EscapeCase{"escaped_underscore_keeps_an_escape_literal", "_x005F_x0041_", "_x0041_"},
                      EscapeCase{"letter", "_x0041__x0042_", "AB"}, EscapeCase{"lower_case_digits", "_x00e9_", "é"},
                      EscapeCase{"chinese", "_x5B57_", "字"},
                      EscapeCase{"control_character_comes_through", "_x0001_", "\x01"},
                      EscapeCase{"nul_comes_through", "a_x0000_b", std::string("a\0b", 3)},
                      EscapeCase{"surrogate_pair", "_xD83D__xDE00_", "😀"},
                      EscapeCase{"lone_high_surrogate_is_replaced", "_xD83D_x",
                                 "\uFFFD"
                                 "x"},
                      EscapeCase{"high_surrogate_before_a_letter_is_replaced", "_xD801__x0041_",
                                 "\uFFFD"
                                 "A"},
                      EscapeCase{"lone_low_surrogate_is_replaced", "a_xDE00_", "a\uFFFD"},
                      EscapeCase{"two_high_surrogates_are_replaced_each", "_xD83D__xD83D_", "\uFFFD\uFFFD"},
                      EscapeCase{"low_before_high_is_no_pair", "_xDE00__xD83D_", "\uFFFD\uFFFD"},
                      EscapeCase{"not_hex", "_x00G1_", "_x00G1_"}, EscapeCase{"too_short", "_x041_", "_x041_"},
                      EscapeCase{"capital_x_is_no_escape", "_X0041_", "_X0041_"},
                      EscapeCase{"cut_at_the_end", "ab_x004", "ab_x004"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane::xlsx
