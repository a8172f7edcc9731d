/*
 * Checks the translation between textual cell references and zero-based row and column positions.
 * A table of upper-case references is parsed and written back, so one entry covers both
 * directions. Separate tests cover lower-case letters, refused texts and row numbers parsed alone.
 */
#include "formats/xlsx/cell_reference.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quorvane::xlsx {
namespace {

struct ReferenceCase {
    const char* reference;
    std::uint32_t row;
    std::uint32_t column;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << c.reference;
}

class CellReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(CellReferenceTest, ReadsAndWritesBack)
{
    const auto& param = GetParam();
    const auto position = parse_cell_reference(param.reference);
    // Stops here on a refused reference, because the lines below dereference the optional.
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(*position, (CellPosition{param.row, param.column}));
    EXPECT_EQ(cell_reference_text(*position), param.reference);
}

// Columns count in base 26 with letters worth 1 to 26, less one at the end: "AB" is 1*26+2-1 = 27,
// and "XFD" is 24*676+6*26+4-1 = 16383.
INSTANTIATE_TEST_SUITE_P(References, CellReferenceTest,
                         ::testing::Values(ReferenceCase{"A1", 0, 0}, ReferenceCase{"Z9", 8, 25},
                                           ReferenceCase{"AA10", 9, 26}, ReferenceCase{"AB12", 11, 27},
                                           ReferenceCase{"AZ1", 0, 51}, ReferenceCase{"BA1", 0, 52},
                                           ReferenceCase{"ZZ3", 2, 701}, ReferenceCase{"AAA1", 0, 702},
                                           ReferenceCase{"XFD1048576", 1048575, 16383}));

TEST(CellReference, ReadsColumnLettersInEitherCase)
{
    EXPECT_EQ(parse_cell_reference("a1"), (CellPosition{0, 0}));
    EXPECT_EQ(parse_cell_reference("aB12"), (CellPosition{11, 27}));
    EXPECT_EQ(parse_cell_reference("Ab12"), (CellPosition{11, 27}));
    EXPECT_EQ(parse_cell_reference("xfd1048576"), (CellPosition{1048575, 16383}));
}

TEST(CellReference, RefusesWhatIsNoReferenceOrBeyondTheLimits)
{
    // "XFE1" and "A1048577" lie one step past the last column and row. The characters `, {, @ and
    // [ are the direct neighbours of a, z, A and Z, so they catch a letter range that is off by
    // one.
    for (const char* text : {"", "A", "1", "A0", "A01", "a", "$A$1", "A1B", "XFE1", "xfe1", "AAAA1", "aaaa1",
                             "A1048577", "A 1", "A-1", "`1", "{1", "@1", "[1"}) {
        EXPECT_FALSE(parse_cell_reference(text).has_value()) << text;
    }
}

TEST(CellReference, RowNumbersAreOneBased)
{
    // An empty optional never equals 0u, so a refusal cannot pass for row 0.
    EXPECT_EQ(parse_row_number("1"), 0u);
    EXPECT_EQ(parse_row_number("1048576"), 1048575u);
    EXPECT_FALSE(parse_row_number("0").has_value());
    EXPECT_FALSE(parse_row_number("1048577").has_value());
    EXPECT_FALSE(parse_row_number("12x").has_value());
}

}  // namespace
}  // namespace quorvane::xlsx
