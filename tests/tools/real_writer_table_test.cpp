// Tables and templates as other writers store them, through the real quorvane-batch executable:
// what office suites read, the run reads alike (a formula stored without its result, parts in
// UTF-16 that name their byte order, a shared string table named but absent, an escape of a
// lone surrogate, references in lower case); what they cannot read still ends the run with one
// line naming the file, the part and the cause, and writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "formats/docx/document.h"
#include "support/batch_run_process.h"
#include "support/docx_fixture.h"
#include "support/package_check.h"
#include "support/utf16.h"
#include "support/xlsx_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

// Each case supplies two functions that build the template and the table as lists of package
// parts. The test zips them into a fresh folder, runs the executable there and compares the exit
// code, standard error and the folder's listing, then the filled paragraph if one is expected. The
// builders nest: an ordinary package comes first, then a part is dropped or re-encoded, so the
// damage stays apart from the content. The cases share only constants, so their order does not
// matter.
constexpr const char* kTemplate = "模板.docx";
constexpr const char* kTable = "名单.xlsx";
// The template's name joined to the text of A2, which each table here sets to 李四; changing that
// text changes this name too.
constexpr const char* kOutput = "模板-李四.docx";

// Shared strings 0 to 2, as spreadsheet writers keep every text of a sheet.
constexpr std::string_view kSharedItems = "<si><t>oo名称oo</t></si><si><t>oo金额oo</t></si><si><t>李四</t></si>";
// The cells hold positions in kSharedItems: 0 gives A1 the text oo名称oo and 1 gives B1 oo金额oo.
// Reordering the items would change the headers without a change here.
constexpr std::string_view kHeaderRow = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)";

testing::PackageParts template_parts()
{
    // Both markers sit in one run, so neither is split; with B2 = 300 the paragraph becomes
    // 甲方：李四，金额：300.0.
    return testing::docx_parts(testing::paragraph_xml(testing::run_xml("甲方：oo名称oo，金额：oo金额oo")));
}

// A table whose second row holds A2 = "李四" and `amount_cells` (the cells B2 and on).
testing::PackageParts table_parts(std::string_view amount_cells)
{
    // `amount_cells` goes in as raw XML, so the caller escapes its own text, as the `&amp;` in one
    // formula does.
    return testing::workbook_parts({{"替换信息",
                                     std::string(kHeaderRow) + R"(<row r="2"><c r="A2" t="s"><v>2</v></c>)" +
                                         std::string(amount_cells) + "</row>"}},
                                   kSharedItems);
}

testing::PackageParts without_part(testing::PackageParts parts, std::string_view name)
{
    // Only the part goes; the other parts keep their content, including whatever names the dropped
    // one. A name that matches nothing leaves the package as it was, without an error.
    std::erase_if(parts, [&](const auto& part) { return part.first == name; });
    return parts;
}

// Every part of `parts`, or only `only` when given, in UTF-16 declared as `encoding`.
testing::PackageParts in_utf16(testing::PackageParts parts, std::string_view encoding, bool little_endian, bool marked,
                               std::string_view only = {})
{
    for (auto& [name, content] : parts) {
        if (!only.empty() && name != only) {
            continue;
        }
        const std::string declared = "encoding=\"UTF-8\"";
        // This has to come before the conversion, while the text is still one byte per ASCII
        // character. A chosen part must declare UTF-8 in exactly this form: otherwise find returns
        // npos and replace throws std::out_of_range.
        content.replace(content.find(declared), declared.size(), "encoding=\"" + std::string(encoding) + "\"");
        content = testing::utf16_with_bom(content, little_endian);
        if (!marked) {
            // The first two bytes are the byte order mark; without them only the declaration and
            // the bytes themselves tell the order.
            content.erase(0, 2);
        }
    }
    return parts;
}

struct WriterCase {
    const char* name;
    // Held as functions so that a package is built when its test runs, not when the cases are
    // registered.
    std::function<testing::PackageParts()> template_parts;
    std::function<testing::PackageParts()> table_parts;
    int exit_code;
    // The line on standard error after "<file>: "; empty when standard error stays empty.
    std::string description;
    // Read only when `description` is not empty.
    const char* named_file;
    // The folder's entries afterwards, sorted.
    std::vector<std::string> listing;
    // The text of the output's paragraph, when there is an output.
    std::string filled;
};

// GoogleTest finds this by argument type when it prints a parameter; otherwise it would fall back
// to dumping the object's bytes.
void PrintTo(const WriterCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    // Order is by bytes: 名单.xlsx comes first, then 模板-李四.docx before 模板.docx, because '-' is 0x2D
    // and '.' is 0x2E.
    std::sort(names.begin(), names.end());
    return names;
}

// Two results recur in the expected texts: a number cell is written with a decimal, 300 as 300.0,
// and a formula without a stored result fills in as nothing.
std::vector<WriterCase> writer_cases()
{
    const auto inputs_only = sorted({kTemplate, kTable});
    const auto filled = sorted({kTemplate, kTable, kOutput});
    return {
        {"formula_never_calculated", template_parts, [] { return table_parts("<c r=\"B2\"><f>C2*2</f><v></v></c>"); },
         0, "", kTable, filled, "甲方：李四，金额："},
        {"text_formula_never_calculated", template_parts,
         [] { return table_parts("<c r=\"B2\" t=\"str\"><f>C2&amp;\"元\"</f><v/></c>"); }, 0, "", kTable, filled,
         "甲方：李四，金额："},
        {"table_in_utf16be_with_a_mark", template_parts,
         [] { return in_utf16(table_parts("<c r=\"B2\"><v>300</v></c>"), "UTF-16BE", false, true); }, 0, "", kTable,
         filled, "甲方：李四，金额：300.0"},
        {"table_in_utf16be_without_a_mark", template_parts,
         [] { return in_utf16(table_parts("<c r=\"B2\"><v>300</v></c>"), "utf-16be", false, false); }, 0, "", kTable,
         filled, "甲方：李四，金额：300.0"},
        {"table_in_utf16le_without_a_mark", template_parts,
         [] { return in_utf16(table_parts("<c r=\"B2\"><v>300</v></c>"), "UTF-16LE", true, false); }, 0, "", kTable,
         filled, "甲方：李四，金额：300.0"},
        {"template_in_utf16be_without_a_mark", [] { return in_utf16(template_parts(), "UTF-16BE", false, false); },
         [] { return table_parts("<c r=\"B2\"><v>300</v></c>"); }, 0, "", kTable, filled, "甲方：李四，金额：300.0"},
        {"shared_strings_named_but_absent", template_parts,
         [] {
             // All texts here are inline and B2 is a number, so no cell points into the dropped
             // table. In shared_text_without_its_table the same part is gone while cells still
             // point into it, and the run must fail.
             return without_part(
                 testing::workbook_parts(
                     {{"替换信息",
                       R"(<row r="1"><c r="A1" t="inlineStr"><is><t>oo名称oo</t></is></c>)"
                       R"(<c r="B1" t="inlineStr"><is><t>oo金额oo</t></is></c></row>)"
                       R"(<row r="2"><c r="A2" t="inlineStr"><is><t>李四</t></is></c><c r="B2"><v>5</v></c></row>)"}},
                     "<si><t>x</t></si>"),
                 "xl/sharedStrings.xml");
         },
         0, "", kTable, filled, "甲方：李四，金额：5.0"},
        {"escape_of_a_lone_surrogate", template_parts,
         [] {
             // B2 points to item 3, the one appended below. `_xD801_` is the spreadsheet escape
             // for one UTF-16 unit, here a high surrogate; a 2 follows instead of a low surrogate,
             // so U+FFFD is expected in its place.
             return testing::workbook_parts({{"替换信息",
                                              std::string(kHeaderRow) +
                                                  R"(<row r="2"><c r="A2" t="s"><v>2</v></c>)"
                                                  R"(<c r="B2" t="s"><v>3</v></c></row>)"}},
                                            std::string(kSharedItems) + "<si><t>1_xD801_2</t></si>");
         },
         0, "", kTable, filled, "甲方：李四，金额：1\uFFFD2"},
        {"references_in_lower_case", template_parts,
         [] {
             return testing::workbook_parts(
                 {{"替换信息",
                   R"(<row r="1"><c r="a1" t="s"><v>0</v></c><c r="b1" t="s"><v>1</v></c></row>)"
                   R"(<row r="2"><c r="a2" t="s"><v>2</v></c><c r="b2"><v>7</v></c></row>)"}},
                 kSharedItems);
         },
         0, "", kTable, filled, "甲方：李四，金额：7.0"},
        {"declaration_naming_the_other_byte_order", template_parts,
         [] {
             // The bytes are little-endian and marked so, while the declaration says big-endian;
             // only the sheet is converted, so the error must name that part.
             return in_utf16(table_parts("<c r=\"B2\"><v>300</v></c>"), "UTF-16BE", true, true,
                             "xl/worksheets/sheet1.xml");
         },
         1,
         "part xl/worksheets/sheet1.xml: not well-formed XML (the encoding \"UTF-16BE\" declared for a part in "
         "UTF-16LE, at offset 116)",
         kTable, inputs_only, ""},
        {"sheet_part_missing", template_parts,
         [] { return without_part(table_parts("<c r=\"B2\"><v>300</v></c>"), "xl/worksheets/sheet1.xml"); }, 1,
         "part xl/worksheets/sheet1.xml: the part is missing", kTable, inputs_only, ""},
        {"shared_text_without_its_table", template_parts,
         [] { return without_part(table_parts("<c r=\"B2\"><v>300</v></c>"), "xl/sharedStrings.xml"); }, 1,
         "part xl/sharedStrings.xml: the part is missing", kTable, inputs_only, ""},
    };
}

class RealWriterRun : public ::testing::TestWithParam<WriterCase> {};

TEST_P(RealWriterRun, ReadsWhatOfficeSuitesRead)
{
    const WriterCase& c = GetParam();
    testing::TempDir work;
    testing::TempDir scratch;
    testing::write_binary_file(work.file(kTemplate), testing::make_zip(c.template_parts()));
    testing::write_binary_file(work.file(kTable), testing::make_zip(c.table_parts()));

    // The log goes to `scratch` because the listing of `work` is compared entry by entry below.
    const testing::ProcessOutcome outcome = testing::run_process(
        BATCH_RUN_EXE, {"--log", scratch.file("run.log"), work.file(kTemplate), work.file(kTable)}, scratch);

    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    // A successful run must leave standard error empty; a failing one must write exactly one line,
    // starting with the path as it was passed in.
    EXPECT_EQ(outcome.err, c.description.empty() ? "" : work.file(c.named_file) + ": " + c.description + "\n");
    EXPECT_EQ(work.listing(), c.listing);
    // An empty text marks a case that fails, where there is no output to open.
    if (c.filled.empty()) {
        return;
    }
    const std::string bytes = testing::read_binary_file(work.file(kOutput));
    EXPECT_EQ(testing::package_problems(bytes), std::vector<std::string>{});
    const auto paragraphs = DocxDocument::from_bytes(bytes, kOutput).body_paragraphs();
    // Has to stop the test on failure, since the next line indexes the first paragraph.
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0].text(), c.filled);
}

// The case name becomes part of the test's name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RealWriterRun, ::testing::ValuesIn(writer_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane
