// Texts from the replacement table that no document can hold are refused, naming the file,
// the sheet, the cell and the cause; everything else passes as it is.
#include "merge/table_value.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "formats/utf8.h"

namespace quorvane {
namespace {

struct ValueCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string text;
    // What the refusal says after "cell C7 "; empty when the text is accepted.
    std::string cause;
};

void PrintTo(const ValueCase& c, std::ostream* out)
{
    *out << c.name;
}

class TableValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(TableValue, IsAcceptedOrRefusedNamingItsCell)
{
    const ValueCase& c = GetParam();
    // Row and column count from zero, row first: row 6 is shown as 7 and column 2 as C, hence
    // "cell C7" below.
    const CellPosition position{6, 2};
    if (c.cause.empty()) {
        EXPECT_NO_THROW(check_table_value(c.text, "名单.xlsx", "替换信息", position));
        return;
    }
    try {
        check_table_value(c.text, "名单.xlsx", "替换信息", position);
        // Reached only when nothing was thrown. An exception of another type is not caught here,
        // and GoogleTest reports it as a failure.
        ADD_FAILURE() << "accepted";
    } catch (const RefusedValueError& error) {
        EXPECT_EQ(std::string(error.what()), "名单.xlsx: sheet \"替换信息\" cell C7 " + c.cause);
    }
}

const std::string kNotADocumentCharacter = ", a character no document may hold";

// The accepted rows end at the last permitted characters: U+D7FF before the surrogates, U+FFFD
// before U+FFFE, and U+10FFFF. The refused rows start just past them. The "nul" row passes its
// length, 3 + 1 + 3 = 7 bytes, because a string built from the bare literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableValue,
    ::testing::Values(ValueCase{"plain", "李四", ""}, ValueCase{"empty", "", ""},
                      ValueCase{"tab_line_feed_carriage_return", "a\tb\nc\rd", ""},
                      ValueCase{"last_characters_before_the_gaps", "\xed\x9f\xbf\xef\xbf\xbd", ""},
                      ValueCase{"beyond_the_basic_plane", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", ""},
                      ValueCase{"longest_cell", std::string(kMaxCellCharacters, 'x'), ""},
                      ValueCase{"longest_cell_in_chinese",
                                [] {
                                    // The limit counts characters and not bytes: 32767 of these
                                    // take 98301 bytes and still pass.
                                    std::string text;
                                    for (std::size_t i = 0; i < kMaxCellCharacters; ++i) {
                                        text += "字";
                                    }
                                    return text;
                                }(),
                                ""},
                      ValueCase{"nul", std::string("甲\0乙", 7), "holds U+0000" + kNotADocumentCharacter},
                      ValueCase{"start_of_heading", "a\x01", "holds U+0001" + kNotADocumentCharacter},
                      ValueCase{"vertical_tab", "a\x0b", "holds U+000B" + kNotADocumentCharacter},
                      ValueCase{"unit_separator", "\x1f", "holds U+001F" + kNotADocumentCharacter},
                      ValueCase{"fffe", "\xef\xbf\xbe", "holds U+FFFE" + kNotADocumentCharacter},
                      ValueCase{"ffff", "\xef\xbf\xbf", "holds U+FFFF" + kNotADocumentCharacter},
                      ValueCase{"lone_surrogate", "\xed\xa0\x80", "holds bytes that are not UTF-8 text"},
                      ValueCase{"stray_continuation_byte", "a\x80", "holds bytes that are not UTF-8 text"},
                      ValueCase{"cut_sequence", "a\xe4\xb8", "holds bytes that are not UTF-8 text"},
                      ValueCase{"overlong_slash", "\xc0\xaf", "holds bytes that are not UTF-8 text"},
                      ValueCase{"overlong_slash_in_three_bytes", "字\xe0\x80\xaf",
                                "holds bytes that are not UTF-8 text"},
                      ValueCase{"three_byte_lead_before_ascii", "\xe5\xad\x41", "holds bytes that are not UTF-8 text"},
                      ValueCase{"beyond_unicode", "\xf4\x90\x80\x80", "holds bytes that are not UTF-8 text"},
                      ValueCase{"latin_1", "caf\xe9", "holds bytes that are not UTF-8 text"},
                      ValueCase{"one_over_the_cell", std::string(kMaxCellCharacters + 1, 'x'),
                                "holds 32768 characters, more than the 32767 a cell can hold"},
                      ValueCase{"one_over_the_cell_in_chinese",
                                [] {
                                    std::string text;
                                    // The <= adds one character more than the accepted case above,
                                    // giving 32768.
                                    for (std::size_t i = 0; i <= kMaxCellCharacters; ++i) {
                                        text += "字";
                                    }
                                    return text;
                                }(),
                                "holds 32768 characters, more than the 32767 a cell can hold"},
                      ValueCase{"surrogate_pairs_count_twice",
                                [] {
                                    // 32766 letters and one emoji are only 32767 code points, but
                                    // the emoji needs two UTF-16 units, so the count is 32768 and
                                    // the text is refused.
                                    std::string text(kMaxCellCharacters - 1, 'x');
                                    return text + "\xf0\x9f\x98\x80";
                                }(),
                                "holds 32768 characters, more than the 32767 a cell can hold"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePoints, ReadOneAtATimeAndLeaveThePlaceOnFailure)
{
    // Characters of one, two, three and four bytes, then a stray continuation byte. The ten good
    // bytes are read and the eleventh stops the loop.
    const std::string text = "a\xc3\xa9\xe5\xad\x97\xf0\x9f\x98\x80\x80";
    std::size_t at = 0;
    std::u32string read;
    // Each successful read moves the place past one character. A failed read returns nothing and
    // leaves it on the offending byte, so a caller can tell where the text went wrong.
    while (const auto c = next_code_point(text, at)) {
        read += *c;
    }
    EXPECT_EQ(read, U"aé字😀");
    EXPECT_EQ(at, text.size() - 1);
    // Names have at least four hex digits, padded with zeros, and more where the code point needs
    // them.
    EXPECT_EQ(code_point_name(0x1F600), "U+1F600");
    EXPECT_EQ(code_point_name(0xB), "U+000B");
}

}  // namespace
}  // namespace quorvane
