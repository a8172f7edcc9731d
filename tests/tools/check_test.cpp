// Drives quorvane-batch --check on one template or table per finding: the exit status, the
// lines in English and in Chinese (chosen by QUORVANE_LANGUAGE, on every system alike), the
// JSON document, and that nothing is written.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>

#include "support/batch_run_process.h"
#include "support/docx_fixture.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::lines_of;
using testing::paragraph_xml;
using testing::ProcessOutcome;
using testing::run_xml;
using testing::TableCell;
using testing::TableRows;
using testing::TempDir;

// Where the table's "oo金额oo" would be filled: the name marker's own paragraph comes first.
const std::string kNameParagraph = paragraph_xml(run_xml("甲方：oo名称oo"));

// Puts the name marker in paragraph 1, so the XML under test starts at paragraph 2, the number the
// expected messages give. Without it oo名称oo would be nowhere in the template and would add a
// second finding, while expect_finding accepts one.
std::string amount_in(std::string_view xml)
{
    return kNameParagraph + std::string(xml);
}

// Row 1 holds the markers as column headings and row 2 the data. The amount is the string "300",
// not a number, because a numeric cell would bring a number_column finding into tests about the
// template.
const TableRows kTable = {{std::string("oo名称oo"), std::string("oo金额oo")},
                          {std::string("李四"), std::string("300")}};

using AddParts = std::function<testing::PackageParts(testing::PackageParts)>;

// One template and the single finding it must give. The text in `what` does not reach the tool; it
// names the case when an expectation fails inside the loop.
struct TemplateCase {
    std::string what;
    std::string body;
    // Left empty when the body alone holds the case. write_template tests for that first, since
    // calling an empty std::function throws.
    AddParts extra;
    // 3 throughout the template cases, where the run would finish but miss a marker. The other
    // tests also expect 1, for input that would stop the run.
    int exit_code;
    std::string english;
    std::string chinese;
    std::string json_kind;
};

// Adds a part the document points to, holding `inner` under its root element `root`.
AddParts related(std::string type, std::string name, std::string content_type, std::string root, std::string inner)
{
    // Captures by value because the closure is called later, from write_template, when the
    // parameters of related() are gone; references would dangle.
    return [=](testing::PackageParts parts) {
        return testing::with_related_part(std::move(parts), type, name, content_type, testing::part_xml(root, inner));
    };
}

// Each case keeps oo金额oo from standing whole in one run of an ordinary body paragraph, so that it
// gives exactly one finding. For the splits, what differs between the runs decides the wording:
// "oo金" and "额oo" with different w:rsidR values are mendable, while the same pieces with w:b on
// the second are not.
std::vector<TemplateCase> template_cases()
{
    // The marker is whole in one run here, so the cases that use it test the place it stands in
    // and not a split.
    const std::string amount_paragraph = paragraph_xml(run_xml("oo金额oo"));
    return {
        {"input-method split",
         amount_in(
             paragraph_xml(run_xml("金额：oo") + run_xml("金额", R"(<w:rFonts w:hint="eastAsia"/>)") + run_xml("oo"))),
         {},
         3,
         "Paragraph 2: \"oo金额oo\" is split across runs and will not be replaced (they differ only invisibly: "
         "mendable): \"金额：oo金额oo\"",
         "第2段：“oo金额oo”被分在几段文字里，运行找不到它（各段只差看不见的格式，可以修复）：“金额：oo金额oo”",
         "split_key"},
        {"revision-id split",
         amount_in(
             R"(<w:p><w:r w:rsidR="00A10001"><w:t>oo金</w:t></w:r><w:r w:rsidR="00B20002"><w:t>额oo</w:t></w:r></w:p>)"),
         {},
         3,
         "Paragraph 2: \"oo金额oo\" is split across runs and will not be replaced (they differ only invisibly: "
         "mendable): \"oo金额oo\"",
         "第2段：“oo金额oo”被分在几段文字里，运行找不到它（各段只差看不见的格式，可以修复）：“oo金额oo”",
         "split_key"},
        {"proofing-mark split",
         amount_in(paragraph_xml(run_xml("oo金") + R"(<w:proofErr w:type="spellStart"/>)" + run_xml("额oo") +
                                 R"(<w:proofErr w:type="spellEnd"/>)")),
         {},
         3,
         "Paragraph 2: \"oo金额oo\" is split across runs and will not be replaced (they differ only invisibly: "
         "mendable): \"oo金额oo\"",
         "第2段：“oo金额oo”被分在几段文字里，运行找不到它（各段只差看不见的格式，可以修复）：“oo金额oo”",
         "split_key"},
        {"half bold",
         amount_in(paragraph_xml(run_xml("oo金") + run_xml("额oo", "<w:b/>"))),
         {},
         3,
         "Paragraph 2: \"oo金额oo\" is split across runs and will not be replaced (their formatting differs: not "
         "mendable): \"oo金额oo\"",
         "第2段：“oo金额oo”被分在几段文字里，运行找不到它（各段格式确有不同，不能自动修复）：“oo金额oo”",
         "split_key"},
        {"header", kNameParagraph, related("header", "header1.xml", "header", "w:hdr", amount_paragraph), 3,
         "\"oo金额oo\" stands in a header, where the run does not replace", "“oo金额oo”在页眉中，运行不替换那里",
         "key_not_visited"},
        {"footer", kNameParagraph, related("footer", "footer1.xml", "footer", "w:ftr", amount_paragraph), 3,
         "\"oo金额oo\" stands in a footer, where the run does not replace", "“oo金额oo”在页脚中，运行不替换那里",
         "key_not_visited"},
        {"footnote", kNameParagraph,
         related("footnotes", "footnotes.xml", "footnotes", "w:footnotes",
                 R"(<w:footnote w:id="1">)" + amount_paragraph + "</w:footnote>"),
         3, "\"oo金额oo\" stands in a footnote, where the run does not replace", "“oo金额oo”在脚注中，运行不替换那里",
         "key_not_visited"},
        {"comment", kNameParagraph,
         related("comments", "comments.xml", "comments", "w:comments",
                 R"(<w:comment w:id="0" w:author="a">)" + amount_paragraph + "</w:comment>"),
         3, "\"oo金额oo\" stands in a comment, where the run does not replace", "“oo金额oo”在批注中，运行不替换那里",
         "key_not_visited"},
        {"text box",
         amount_in(
             paragraph_xml("<w:r><w:pict><w:txbxContent>" + amount_paragraph + "</w:txbxContent></w:pict></w:r>")),
         {},
         3,
         "\"oo金额oo\" stands in a text box, where the run does not replace",
         "“oo金额oo”在文本框中，运行不替换那里",
         "key_not_visited"},
        {"nested table",
         amount_in(testing::table_xml({{testing::table_xml({{amount_paragraph}}) + paragraph_xml("")}})),
         {},
         3,
         "\"oo金额oo\" stands in a nested table, where the run does not replace",
         "“oo金额oo”在嵌套表格中，运行不替换那里",
         "key_not_visited"},
        {"two paragraphs of a cell",
         amount_in(testing::table_xml({{paragraph_xml(run_xml("oo金")) + paragraph_xml(run_xml("额oo"))}})),
         {},
         3,
         "\"oo金额oo\" stands in two paragraphs of a table cell, where the run does not replace",
         "“oo金额oo”在一个表格单元格的两个段落中，运行不替换那里",
         "key_not_visited"},
        {"nowhere",
         kNameParagraph,
         {},
         3,
         "\"oo金额oo\" is found nowhere in the template",
         "模板中找不到“oo金额oo”",
         "key_nowhere"},
    };
}

// Each test gets its own fixture object and so its own folders. Within a test the loops write the
// same two files again, so a case replaces the template or table of the one before it.
class CheckTool : public ::testing::Test {
protected:
    // Needs write_template and write_table to have run first. Options go between --check and the
    // two paths, and the template comes before the table.
    ProcessOutcome check(const std::vector<std::string>& options = {})
    {
        std::vector<std::string> arguments{"--check"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(work.file("模板.docx"));
        arguments.push_back(work.file("名单.xlsx"));
        // The process gets `scratch` and not `work`, so that anything put there stays out of the
        // work.listing() comparisons.
        return testing::run_process(BATCH_RUN_EXE, arguments, scratch);
    }

    // Builds the basic parts from the body, lets `extra` add to them, then zips the result.
    void write_template(const std::string& body, const AddParts& extra = {})
    {
        testing::PackageParts parts = testing::docx_parts(body);
        if (extra) {
            parts = extra(std::move(parts));
        }
        // The file name is not ASCII. On Windows a path made from a plain narrow string would be
        // read in the system's code page, so the UTF-8 name is converted explicitly.
        testing::write_binary_file(work.path() / testing::utf8_path("模板.docx"), testing::make_zip(parts));
    }

    // The sheet name matters: with "Sheet1" in its place the run stops before its first document,
    // as a later test shows.
    void write_table(const TableRows& rows) { testing::write_table(work.file("名单.xlsx"), "替换信息", rows); }

    // Runs the check in English, in Chinese and as JSON; each writes nothing.
    void expect_finding(int exit_code, const std::string& english, const std::string& chinese,
                        const std::string& json_kind, const std::string& what)
    {
        // Taken after the inputs are written and before the first check, so the comparison at the
        // end covers all three runs.
        const auto before = work.listing();
        for (const auto& [language, line] : {std::pair{"en", english}, std::pair{"zh", chinese}}) {
            // Has to outlive the check() call below, because the tool takes its language from the
            // environment.
            const testing::ScopedEnvironment chosen("QUORVANE_LANGUAGE", language);
            const ProcessOutcome outcome = check();
            EXPECT_EQ(outcome.exit_code, exit_code) << what << outcome.err;
            // Compares the whole list of lines, so an additional finding fails the test just as a
            // missing or reworded one does.
            EXPECT_EQ(lines_of(outcome.out), std::vector<std::string>{line}) << what << " " << language;
            EXPECT_EQ(outcome.err, "") << what;
        }
        const ProcessOutcome json = check({"--json"});
        EXPECT_EQ(json.exit_code, exit_code) << what;
        // The match includes the quotes and the single space after the colon, so a change in the
        // JSON layout fails here too.
        EXPECT_NE(json.out.find("\"kind\": \"" + json_kind + "\""), std::string::npos) << what << json.out;
        // Searches from one past the first "kind" to show there is no second finding. With no
        // "kind" at all, npos + 1 wraps to 0 and this line passes, so the expectation above is the
        // one that catches that.
        EXPECT_EQ(json.out.find("\"kind\"", json.out.find("\"kind\"") + 1), std::string::npos) << what << json.out;
        EXPECT_EQ(work.listing(), before) << what;
    }

    TempDir work;
    TempDir scratch;
};

TEST_F(CheckTool, FindsEachKeyTheRunWouldMiss)
{
    // One table serves all the cases, since only the template changes between them.
    write_table(kTable);
    for (const TemplateCase& each : template_cases()) {
        write_template(each.body, each.extra);
        expect_finding(each.exit_code, each.english, each.chinese, each.json_kind, each.what);
    }
}

TEST_F(CheckTool, FindsMarkersWithoutAColumn)
{
    write_table(kTable);
    // Both markers are whole in one run. The table has a column for oo金额oo, so oo日期oo is left as
    // the single finding.
    write_template(amount_in(paragraph_xml(run_xml("oo金额oo，oo日期oo"))));
    expect_finding(3, "\"oo日期oo\" in paragraph 2 looks like a marker, but the table has no such column",
                   "第2段中的“oo日期oo”像一个标记，但表格中没有这一列", "marker_without_column",
                   "marker without column");
}

TEST_F(CheckTool, FindsNamesThatCollideAreEmptyOrRefusedAndNumberColumns)
{
    // `first` and `second` become the names in rows 2 and 3, because the heading row counts as row
    // 1 in the messages.
    struct Case {
        std::string what;
        TableCell first;
        TableCell second;
        int exit_code;
        std::string english;
        std::string chinese;
        std::string json_kind;
    };
    const std::vector<Case> cases = {
        {"duplicate", std::string("李四"), std::string("李四"), 3,
         "Rows 2 and 3 both have the name \"李四\": the later row's document replaces the earlier one's",
         "第2行和第3行的名称都是“李四”：后一行的文档会覆盖前一行的", "duplicate_name"},
        {"case only", std::string("Abc"), std::string("abc"), 3,
         "Row 3's name \"abc\" differs from row 2's \"Abc\" only in letter case: one file on Windows and macOS, "
         "the later replaces the earlier",
         "第3行的名称“abc”与第2行的“Abc”只差大小写：在 Windows 和 macOS 上是同一个文件，后一份会覆盖前一份",
         "case_duplicate_name"},
        {"empty", std::string("王五"), TableCell{}, 3,
         "Row 3 has an empty name: nothing follows the \"-\" in its document's name",
         "第3行的名称为空：文档名里“-”后面什么也没有", "empty_name"},
        {"refused", std::string("王五"), std::string("销售/北京"), 1,
         "Row 3: the name \"销售/北京\" cannot be part of a file name (it holds a slash or a backslash): the run "
         "stops at this row",
         "第3行的名称“销售/北京”不能用作文件名（含有斜杠或反斜杠）：运行会在这一行停止", "refused_name"},
    };
    // Both markers stand whole in the body, so whatever is found comes from the table.
    write_template(amount_in(paragraph_xml(run_xml("oo金额oo"))));
    for (const Case& each : cases) {
        // The amounts are strings, which keeps number_column findings out of the name cases.
        write_table({{std::string("oo名称oo"), std::string("oo金额oo")},
                     {each.first, std::string("1")},
                     {each.second, std::string("2")}});
        expect_finding(each.exit_code, each.english, each.chinese, each.json_kind, each.what);
    }
    // The tuple's double makes the cell numeric, unlike the strings above. Both cases expect a
    // decimal part in the message: 300 is shown as "300.0" and 45413 as "45413.0".
    for (const auto& [what, value, shown] : std::vector<std::tuple<std::string, double, std::string>>{
             {"number", 300, "300.0"}, {"date", 45413, "45413.0"}}) {
        write_table({{std::string("oo名称oo"), std::string("oo金额oo")}, {std::string("李四"), value}});
        expect_finding(3,
                       "Column \"oo金额oo\" holds 1 numbers or dates, written as numbers: row 2 as \"" + shown +
                           "\"; store the column as text to have them written as shown",
                       "列“oo金额oo”有1个数字或日期，会写成数字，如第2行写成“" + shown +
                           "”；要照原样写出，请把这一列存为文本",
                       "number_column", what);
    }
}

// The expected line is built from what a real run prints on its error stream, so the check and the
// run cannot drift apart in wording.
TEST_F(CheckTool, SaysWhatWouldStopTheRunInTheRunsWords)
{
    write_template(amount_in(paragraph_xml(run_xml("oo金额oo"))));
    // Calls the helper directly because the fixture's write_table fixes the sheet name, and the
    // different name is what stops the run.
    testing::write_table(work.file("名单.xlsx"), "Sheet1", kTable);
    // What the run says, in each language.
    const auto run_says = [&](const char* language) {
        const testing::ScopedEnvironment chosen("QUORVANE_LANGUAGE", language);
        // The same two files without --check, so this is a real run.
        const ProcessOutcome run =
            testing::run_process(BATCH_RUN_EXE, {work.file("模板.docx"), work.file("名单.xlsx")}, scratch);
        EXPECT_EQ(run.exit_code, 1);
        // Drops the line end, which the lines compared in expect_finding do not carry. If nothing
        // was printed, size() - 1 wraps to the largest value and substr still returns an empty
        // string without throwing.
        return run.err.substr(0, run.err.size() - 1);
    };
    // The run_says calls are arguments, so both real runs are over before expect_finding takes its
    // first listing. Their order does not matter, as each sets its own language.
    expect_finding(1, "The run would stop before its first document: " + run_says("en"),
                   "运行会在第一份文档之前停止：" + run_says("zh"), "run_stops", "no sheet");
}

TEST_F(CheckTool, ACleanPairGivesNothingAtAll)
{
    write_table(kTable);
    // The same visible text as the input-method split case, but in one run, so the marker is
    // found.
    write_template(amount_in(paragraph_xml(run_xml("金额：oo金额oo"))));
    const auto before = work.listing();
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"--json"}}) {
        const ProcessOutcome outcome = check(options);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        // Holds for --json as well: with no findings it prints nothing, not even an empty
        // document.
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
    }
    EXPECT_EQ(work.listing(), before);
}

}  // namespace
}  // namespace quorvane
