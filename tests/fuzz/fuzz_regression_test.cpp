// Every input a fuzz target once failed on, replayed as the target runs it, with what it must
// give now: a typed failure of the expected kind, or an accepted file. The inputs live in
// tests/fuzz/regressions/table/, document/ and xml/, named after what they break; every file
// there must have its row below.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <typeindex>
#include <vector>

#include "formats/errors.h"
#include "formats/package/xml_check.h"
#include "fuzz/fuzz_inputs.h"
#include "merge/excel_data.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = FUZZ_REGRESSIONS_DIR;

// No failure at all: the input is a usable file.
struct Accepted {};

struct RegressionCase {
    const char* target;  // "table", "document" or "xml"
    const char* file;
    std::type_index outcome;
    // A piece of the failure message, naming the part or the cause.
    const char* message_part;
};

void PrintTo(const RegressionCase& c, std::ostream* os)
{
    *os << c.target << "/" << c.file;
}

const std::vector<RegressionCase>& regression_cases()
{
    static const std::vector<RegressionCase> cases{
        {"table", "last_row_under_ten_keys.xlsx", typeid(TableTooLargeError), "8388608 values"},
        {"table", "long_shared_text_in_every_row.xlsx", typeid(TableTooLargeError), "256 MiB"},
        {"table", "nine_million_empty_shared_strings.xlsx", typeid(DamagedPackageError),
         "part xl/sharedStrings.xml: more than 8388608 shared strings"},
        {"table", "one_row_of_ten_million_empty_cells.xlsx", typeid(DamagedPackageError),
         "part xl/worksheets/sheet1.xml: the XML needs more than 512 MiB"},
        {"document", "ten_million_empty_elements.docx", typeid(DamagedPackageError),
         "part word/document.xml: too large to fill: more than 4,000,000 tags"},
        {"xml", "name_with_byte_order_mark.xml", typeid(DamagedPackageError), "attribute \"u\" without a value"},
        {"xml", "pi_data_right_after_its_target.xml", typeid(DamagedPackageError),
         "a processing instruction without a proper target"},
    };
    return cases;
}

// Runs the input as its fuzz target does; the type of the failure, or Accepted.
std::type_index outcome_of(const RegressionCase& c, std::string& message)
{
    const fs::path input = kRegressions / c.target / c.file;
    try {
        if (std::string_view(c.target) == "table") {
            fuzzing::read_table(input.string());
        } else if (std::string_view(c.target) == "xml") {
            check_part_xml(testing::read_binary_file(input), "fuzz.docx", "part.xml");
        } else {
            fuzzing::fill_document(testing::read_binary_file(input));
        }
    } catch (const Error& error) {
        message = error.what();
        return typeid(error);
    }
    return typeid(Accepted);
}

class FuzzRegression : public ::testing::TestWithParam<RegressionCase> {};

TEST_P(FuzzRegression, EndsAsExpected)
{
    const RegressionCase& c = GetParam();
    std::string message;
    EXPECT_EQ(outcome_of(c, message), c.outcome) << message;
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, ::testing::ValuesIn(regression_cases()), [](const auto& info) {
    std::string name = std::string(info.param.target) + "_" + fs::path(info.param.file).stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

TEST(FuzzRegressions, EveryKeptInputIsReplayed)
{
    for (const char* target : {"table", "document", "xml"}) {
        if (!fs::exists(kRegressions / target)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(kRegressions / target)) {
            const std::string file = entry.path().filename().string();
            const auto& cases = regression_cases();
            EXPECT_TRUE(std::any_of(
                cases.begin(), cases.end(),
                [&](const RegressionCase& c) { return std::string_view(c.target) == target && c.file == file; }))
                << target << "/" << file << " has no expected outcome";
        }
    }
}

}  // namespace
}  // namespace quorvane
