// Hostile template bodies and table values through the real quorvane-batch executable: each run
// either writes whole, valid documents or ends at the record with one line naming the file,
// the place and the cause, leaving only the documents saved before it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <tuple>

#include "formats/docx/document.h"
#include "support/batch_run_process.h"
#include "support/deep_nesting.h"
#include "support/docx_fixture.h"
#include "support/docx_layout.h"
#include "support/package_check.h"
#include "support/xlsx_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::kHostileDepth;
using testing::lines_of;
using testing::nested;
using testing::paragraph_xml;
using testing::run_xml;
using testing::TempDir;

// The names hold Chinese characters, so the runs also cover file names outside ASCII on the
// command line and on disk.
constexpr const char* kTemplate = "模板.docx";
constexpr const char* kTable = "名单.xlsx";

struct BadContent {
    const char* name;
    // The template, built when the case runs: every test process registers the cases.
    std::function<std::string()> template_bytes;
    // The sheet's rows; each cell is the XML text of an inline string, so a case may hold
    // character references and escapes as a file would.
    std::vector<std::vector<std::string>> rows;
    int exit_code;
    // What the one line on standard error holds; empty when standard error stays empty.
    std::vector<std::string> description;
    // The folder's entries afterwards, sorted.
    std::vector<std::string> listing;
};

// GoogleTest finds this through argument-dependent lookup and prints the case name on failure in
// place of the object's raw bytes.
void PrintTo(const BadContent& c, std::ostream* out)
{
    *out << c.name;
}

// Works for columns 0 to 25, A to Z; 26 would give '['. The cases use two columns at most.
std::string column_letter(std::size_t column)
{
    return std::string(1, static_cast<char>('A' + column));
}

// Builds the sheet XML by hand and puts cell text in unescaped, so that an escape such as _x0001_
// reaches the reader as written. Cell numbers start at 1: row 2 and column 1 of the vector become
// cell B3, the place the control character case expects in its message.
std::string table_bytes(const std::vector<std::vector<std::string>>& rows)
{
    std::string rows_xml;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::string number = std::to_string(row + 1);
        rows_xml += "<row r=\"" + number + "\">";
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            rows_xml += "<c r=\"" + column_letter(column) + number +
                "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + rows[row][column] + "</t></is></c>";
        }
        rows_xml += "</row>";
    }
    return testing::make_zip(testing::workbook_parts({{"替换信息", rows_xml}}));
}

std::vector<std::string> with_inputs(std::vector<std::string> outputs)
{
    outputs.push_back(kTemplate);
    outputs.push_back(kTable);
    std::sort(outputs.begin(), outputs.end());
    return outputs;
}

std::vector<BadContent> bad_contents()
{
    // Static, so that the template lambdas can use it without capturing it and after this function
    // has returned.
    static const std::string marker = paragraph_xml(run_xml("甲方：oo名称oo"));
    const std::vector<std::vector<std::string>> two_names{{"oo名称oo"}, {"李四"}, {"王五"}};
    const auto both_outputs = with_inputs({"模板-李四.docx", "模板-王五.docx"});
    const auto inputs_only = with_inputs({});
    const auto plain_template = [] {
        return testing::make_docx(paragraph_xml(run_xml("甲方：oo名称oo，金额：oo金额oo")));
    };
    // The listings show when each problem is found. A value no document may hold stops the run
    // before a document is saved: in the control character case the record of row 2 is sound, yet
    // only the inputs remain. A name unfit for a file is met at its own record: with the bad name
    // in row 3 the document of 李四 is already there, and with it in row 2 there is none.
    return {
        {"hyperlinks_nested_in_a_paragraph",
         [] {
             // The key lies under all kHostileDepth levels, so it can be replaced only if the
             // whole depth is walked.
             return testing::make_docx(
                 "<w:p>" + nested("<w:hyperlink>", "</w:hyperlink>", kHostileDepth, run_xml("oo名称oo")) + "</w:p>");
         },
         two_names,
         0,
         {},
         both_outputs},
        {"custom_xml_around_a_row",
         [] {
             // The wrappers stand between the table and its row, so the row is no direct child of
             // w:tbl.
             return testing::make_docx("<w:tbl><w:tblPr/><w:tblGrid/>" +
                                       nested(R"(<w:customXml w:element="x">)", "</w:customXml>", kHostileDepth,
                                              "<w:tr><w:tc>" + marker + "</w:tc></w:tr>") +
                                       "</w:tbl>");
         },
         two_names,
         0,
         {},
         both_outputs},
        {"content_controls_in_a_cell",
         [] {
             return testing::make_docx(testing::table_xml(
                 {{nested("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", kHostileDepth, marker)}}));
         },
         two_names,
         0,
         {},
         both_outputs},
        {"indented_template_key_joining_cell_paragraphs",
         [] {
             // The second key, 1 and 2 with a line feed between them, can match only across the
             // two paragraphs, the first ending in 1 and the second holding 2. The indented layout
             // adds white space between the elements, which must not get into the text that is
             // matched.
             return testing::make_docx_laid_out(
                 testing::table_xml({{paragraph_xml(R"(<w:pPr><w:jc w:val="left"/></w:pPr>)" + run_xml("oo名称oo：1")) +
                                      paragraph_xml(R"(<w:pPr><w:jc w:val="right"/></w:pPr>)" + run_xml("2"))}}) +
                     "<w:sectPr/>",
                 testing::Layout::indented);
         },
         {{"oo名称oo", "1\n2"}, {"李四", "一二"}, {"王五", "三四"}},
         0,
         {},
         both_outputs},
        {"control_character_in_a_value",
         plain_template,
         {{"oo名称oo", "oo金额oo"}, {"李四", "300"}, {"王五", "3_x0001_00"}},
         1,
         {kTable, "sheet \"替换信息\" cell B3 holds U+0001, a character no document may hold"},
         inputs_only},
        {"nul_in_a_name",
         plain_template,
         {{"oo名称oo"}, {"李四"}, {"甲_x0000_乙"}},
         1,
         {kTable, "cell A3 holds U+0000"},
         inputs_only},
        {"value_longer_than_a_cell",
         plain_template,
         {{"oo名称oo", "oo金额oo"}, {"李四", std::string(32768, '9')}},
         1,
         {kTable, "cell B2 holds 32768 characters, more than the 32767 a cell can hold"},
         inputs_only},
        {"c1_control_in_a_name",
         plain_template,
         {{"oo名称oo"}, {"李四"}, {"王\u0085五"}},
         1,
         {"模板-王<U+0085>五.docx", "cannot be part of a file name"},
         with_inputs({"模板-李四.docx"})},
        {"line_separator_in_a_name",
         plain_template,
         {{"oo名称oo"}, {"李四"}, {"王\u2028五"}},
         1,
         {"模板-王<U+2028>五.docx: the name \"王<U+2028>五\" cannot be part of a file name"},
         with_inputs({"模板-李四.docx"})},
        {"line_feed_in_a_name",
         plain_template,
         {{"oo名称oo"}, {"李四"}, {"两行\n文字"}},
         1,
         {"the name \"两行<U+000A>文字\" cannot be part of a file name"},
         with_inputs({"模板-李四.docx"})},
        {"paragraph_separator_in_a_name",
         plain_template,
         {{"oo名称oo"}, {"李\u2029四"}, {"王五"}},
         1,
         {"cannot be part of a file name"},
         inputs_only},
    };
}

// Each case runs the batch run's way and the plain way (QUORVANE_PLAIN=1), with the same
// outcome.
class BadContentRun : public ::testing::TestWithParam<std::tuple<BadContent, bool>> {};

TEST_P(BadContentRun, EndsAsTheRuleSays)
{
    const BadContent& c = std::get<0>(GetParam());
    // Set in both variants, so a value inherited from the surrounding environment cannot decide
    // the way.
    const testing::ScopedEnvironment plain("QUORVANE_PLAIN", std::get<1>(GetParam()) ? "1" : "");
    TempDir work;
    TempDir scratch;
    testing::write_binary_file(work.file(kTemplate), c.template_bytes());
    testing::write_binary_file(work.file(kTable), table_bytes(c.rows));

    // The log goes to the scratch folder, since a log in work would show up in the listing
    // compared below.
    const testing::ProcessOutcome outcome = testing::run_process(
        BATCH_RUN_EXE, {"--log", scratch.file("run.log"), work.file(kTemplate), work.file(kTable)}, scratch);

    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    if (c.description.empty()) {
        EXPECT_EQ(outcome.err, "");
    } else {
        ASSERT_EQ(lines_of(outcome.err).size(), 1u) << outcome.err;
        for (const auto& part : c.description) {
            EXPECT_NE(outcome.err.find(part), std::string::npos) << outcome.err << "lacks " << part;
        }
    }
    // An exact listing also catches temporary files left behind and documents saved after the
    // failing record.
    EXPECT_EQ(work.listing(), c.listing);
    for (const auto& name : work.listing()) {
        if (name == kTemplate || name == kTable) {
            continue;
        }
        const std::string bytes = testing::read_binary_file(work.file(name));
        // Documents saved before a failing record go through the same checks as those of a full
        // run: package, element order and no key left in the body.
        EXPECT_EQ(testing::package_problems(bytes), std::vector<std::string>{}) << name;
        EXPECT_EQ(testing::order_problems(testing::read_zip(bytes).at("word/document.xml")), std::vector<std::string>{})
            << name;
        EXPECT_EQ(testing::body_xml_of(bytes).find("oo名称oo"), std::string::npos) << name;
    }
}

// Combine runs each case with false and with true; the _plain suffix keeps the two test names
// distinct, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, BadContentRun,
                         ::testing::Combine(::testing::ValuesIn(bad_contents()), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                 (std::get<1>(info.param) ? "_plain" : "");
                         });

}  // namespace
}  // namespace quorvane
