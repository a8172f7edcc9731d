/*
 * Compares the text number_text gives for a double with the exact text expected, row by row from
 * one table. Each row is a number and its text, and a single parameterised test reads them, so a
 * new rule needs only a new row.
 */
#include "merge/number_text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quorvane {
namespace {

struct NumberCase {
    double number;
    const char* text;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.text;
}

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, GivesTheShortestTextThatReadsBack)
{
    EXPECT_EQ(number_text(GetParam().number), GetParam().text);
}

// The rows fix where the notation changes: 9999999999999998 is written out with ".0" but 1e16
// takes an exponent, and 0.0001 stays decimal but 9.99e-5 does not. 0.1 + 0.2 needs 17 digits,
// since "0.3" reads back as another double.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberTextTest,
    ::testing::Values(NumberCase{42, "42.0"}, NumberCase{-7, "-7.0"}, NumberCase{300, "300.0"}, NumberCase{0, "0.0"},
                      NumberCase{0.1, "0.1"}, NumberCase{0.5, "0.5"}, NumberCase{5.5, "5.5"},
                      NumberCase{-0.25, "-0.25"}, NumberCase{0.1 + 0.2, "0.30000000000000004"},
                      NumberCase{45292, "45292.0"}, NumberCase{13812345678, "13812345678.0"},
                      NumberCase{1e15, "1000000000000000.0"}, NumberCase{9999999999999998, "9999999999999998.0"},
                      NumberCase{1e16, "1e+16"}, NumberCase{1.5e16, "1.5e+16"}, NumberCase{-1e16, "-1e+16"},
                      NumberCase{1.2345e300, "1.2345e+300"}, NumberCase{0.0001, "0.0001"},
                      NumberCase{0.00015, "0.00015"}, NumberCase{0.00001, "1e-05"}, NumberCase{2.5e-7, "2.5e-07"},
                      NumberCase{-2.5e-7, "-2.5e-07"}, NumberCase{9.99e-5, "9.99e-05"}, NumberCase{5e-324, "5e-324"}));

}  // namespace
}  // namespace quorvane
