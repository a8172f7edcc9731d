/*
 * Checks the sample template and sample table alone, then as a pair. The files are written to a
 * temporary folder or built in memory, read back through the program's own readers and compared
 * with literal text, and package_problems looks at the raw bytes. The pair then goes through a
 * batch run whose log and two output documents are compared in full. The last tests cover a folder
 * that does not exist and two threads writing the same files. The expected literals depend on each
 * other: a changed marker or cell must be changed in the batch expectations too.
 */
#include "samples/sample_files.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "formats/errors.h"
#include "formats/xlsx/workbook.h"
#include "merge/batch_run.h"
#include "merge/excel_data.h"
#include "support/package_check.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::TempDir;

// The 27 leading spaces are part of the text and must come through the batch run unchanged, which
// is why the filled documents are compared with the same count.
const std::string kDateLine = std::string(27, ' ') + "这里是落款日期：oo落款日期oo";
const std::string kMarkerLine =
    "这里是使用其他标识符替换：比如oo关键字oo，比如这个，在比如：##可以无限扩展，oo标识符也可以去掉##";

// Keeps the run boundaries instead of joining the text, so a marker split over two runs would show
// up as a difference.
std::vector<std::vector<std::string>> runs_per_paragraph(const DocxDocument& document)
{
    std::vector<std::vector<std::string>> paragraphs;
    for (const Paragraph& paragraph : document.body_paragraphs()) {
        std::vector<std::string> runs;
        for (const Run& run : paragraph.runs()) {
            runs.push_back(run.text());
        }
        paragraphs.push_back(runs);
    }
    return paragraphs;
}

std::vector<std::vector<std::string>> cell_texts(const Table& table)
{
    std::vector<std::vector<std::string>> rows;
    for (const Row& row : table.rows()) {
        std::vector<std::string> cells;
        for (const Cell& cell : row.cells()) {
            cells.push_back(cell.text());
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST(SamplePaths, AreTheFolderAndTheFixedNamesJoinedAsComposed)
{
    EXPECT_EQ(sample_template_path("D:\\tools"), "D:\\tools//示例word模板.docx");
    EXPECT_EQ(sample_table_path("D:\\tools"), "D:\\tools//示例excel替换信息表.xlsx");
    EXPECT_EQ(sample_template_path("D:"), "D://示例word模板.docx");
    EXPECT_EQ(sample_table_path("/opt/工具 箱"), "/opt/工具 箱//示例excel替换信息表.xlsx");
}

TEST(SampleTemplate, ReadsBackWithItsParagraphsRunsAndTable)
{
    TempDir dir;
    write_sample_template(dir.file("示例word模板.docx"));
    const DocxDocument document = DocxDocument::open(dir.file("示例word模板.docx"));

    // Three paragraphs of one run each. Text inside the table is not among them, so the table is
    // compared separately below.
    EXPECT_EQ(runs_per_paragraph(document),
              (std::vector<std::vector<std::string>>{{"这里是姓名：oo名称oo"}, {kDateLine}, {kMarkerLine}}));
    const std::vector<Table> tables = document.body_tables();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(cell_texts(tables[0]),
              (std::vector<std::vector<std::string>>{{"oo名称oo的工资情况", "oo金额oo"},
                                                     {"这里类似进行扩张", "用自定义的特殊标识即可，比如oo字符oo"}}));
}

TEST(SampleTemplate, IsAValidPackageWithTheTableInTableGridAndNothingElseStyled)
{
    const std::string bytes = build_sample_template().to_bytes();
    EXPECT_EQ(testing::package_problems(bytes), std::vector<std::string>{});
    const auto parts = testing::read_zip(bytes);
    const std::string& body = parts.at("word/document.xml");

    // The body in order: name line, table, date line, marker line.
    const auto name_at = body.find("这里是姓名");
    const auto table_at = body.find("<w:tbl>");
    const auto date_at = body.find("这里是落款日期");
    const auto marker_at = body.find("这里是使用其他标识符替换");
    EXPECT_LT(name_at, table_at);
    EXPECT_LT(table_at, date_at);
    EXPECT_LT(date_at, marker_at);

    // The match holds iterators into body, which lives in parts until the test ends, so the
    // captured style id can still be read after the lambda returns.
    const std::smatch style = [&] {
        std::smatch match;
        std::regex_search(body, match, std::regex("<w:tblStyle w:val=\"([^\"]+)\"/>"));
        return match;
    }();
    ASSERT_FALSE(style.empty());
    const std::string& styles = parts.at("word/styles.xml");
    // The id used by the table must be defined in the styles part, otherwise the reference would
    // lead nowhere.
    EXPECT_NE(styles.find("w:styleId=\"" + style[1].str() + "\""), std::string::npos);
    EXPECT_NE(styles.find("<w:name w:val=\"Table Grid\"/>"), std::string::npos);
    // No run formatting and no paragraph style may appear in the body, which leaves the table
    // style as the styling checked here.
    EXPECT_EQ(body.find("<w:rPr>"), std::string::npos);
    EXPECT_EQ(body.find("<w:pStyle"), std::string::npos);
}

TEST(SampleTable, HoldsEighteenTextCellsOnItsOneSheet)
{
    TempDir dir;
    write_sample_table(dir.file("示例excel替换信息表.xlsx"));
    const std::string bytes = testing::read_binary_file(dir.path() / testing::utf8_path("示例excel替换信息表.xlsx"));
    EXPECT_EQ(testing::package_problems(bytes), std::vector<std::string>{});

    const auto parts = testing::read_zip(bytes);
    EXPECT_EQ(parts.count("xl/worksheets/sheet2.xml"), 0u);
    const XlsxWorkbook workbook = XlsxWorkbook::open(dir.file("示例excel替换信息表.xlsx"));
    EXPECT_EQ(workbook.sheet_names(), std::vector<std::string>{"替换信息"});
    const XlsxSheet sheet = workbook.sheet("替换信息");
    // Three rows of six cells make the eighteen: one row of keys and two rows of values.
    ASSERT_EQ(sheet.height(), 3u);
    ASSERT_EQ(sheet.width(), 6u);
    // Amounts such as 300 must be stored as text too, not as numbers.
    for (std::size_t row = 0; row < sheet.height(); ++row) {
        for (const CellValue& cell : sheet.row(row)) {
            EXPECT_EQ(cell.kind, CellKind::Text) << "row " << row << ": " << cell.text;
        }
    }

    // The first row becomes the keys, so three sheet rows give two records.
    const ReplaceDictList records = getExcelData(dir.file("示例excel替换信息表.xlsx"), "替换信息");
    ASSERT_EQ(records.size(), 2u);
    const std::vector<std::string> keys{
        "oo名称oo", "oo金额oo", "oo落款日期oo", "oo关键字oo", "oo继续扩展,可以无限扩展，oo标识符也可以去掉oo",
        "比如这个"};
    // In the first record the fourth value equals its own key, so replacing it leaves that marker
    // visible in the output. The fifth key does not occur in the template, so its values never
    // reach a document.
    const std::vector<std::vector<std::string>> values{
        {"李四", "300", "5月1日", "oo关键字oo", "##可以无限扩展，oo标识符也可以去掉##", "替换为那个1"},
        {"王五", "400", "5月1日", "替换为其他", "替换为##其他", "替换为那个2"}};
    // Keys are compared by position as well as by text, so the column order of the sheet must
    // survive reading.
    for (std::size_t r = 0; r < records.size(); ++r) {
        ASSERT_EQ(records[r].size(), keys.size());
        for (std::size_t c = 0; c < keys.size(); ++c) {
            EXPECT_EQ(records[r].key(c), keys[c]);
            EXPECT_EQ(records[r].value(c), values[r][c]);
        }
    }
}

TEST(SampleFiles, GoThroughTheBatchRunIntoTheTwoDescribedDocuments)
{
    TempDir dir;
    // The path helpers add their own separator to the folder, yet the files must be found again
    // below under their plain names in the same folder.
    write_sample_template(sample_template_path(dir.file("")));
    write_sample_table(sample_table_path(dir.file("")));
    std::vector<std::string> run_log;
    // The first callback's messages are ignored; the second collects the lines compared below.
    run_batch(
        dir.file("示例word模板.docx"), dir.file("示例excel替换信息表.xlsx"), [](const std::string&) {},
        [&](const std::string& line) { run_log.push_back(line); });

    const std::string hyphens(30, '-');
    // Each record logs a progress line and then a line of 30 hyphens, so two records give four
    // lines in this order.
    EXPECT_EQ(run_log,
              (std::vector<std::string>{"共需生成2个替换后的新文件,已替换完成1个，", hyphens,
                                        "共需生成2个替换后的新文件,已替换完成2个，", hyphens}));
    struct Expected {
        const char* file;
        const char* name;
        const char* amount;
        const char* marker_line;
    };
    // An output is named after the template and the record's name: 李四 gives 示例word模板-李四.docx. In
    // the marker line the first record changes just 比如这个, while the second also replaces oo关键字oo.
    // The stretch between the ## signs stays in both, as no key matches it.
    for (const Expected& expected :
         {Expected{"示例word模板-李四.docx", "李四", "300",
                   "这里是使用其他标识符替换：比如oo关键字oo，替换为那个1，在比如：##可以无限扩展，"
                   "oo标识符也可以去掉##"},
          Expected{"示例word模板-王五.docx", "王五", "400",
                   "这里是使用其他标识符替换：比如替换为其他，替换为那个2，在比如：##可以无限扩展，"
                   "oo标识符也可以去掉##"}}) {
        const DocxDocument document = DocxDocument::open(dir.file(expected.file));
        EXPECT_EQ(runs_per_paragraph(document),
                  (std::vector<std::vector<std::string>>{{std::string("这里是姓名：") + expected.name},
                                                         {std::string(27, ' ') + "这里是落款日期：5月1日"},
                                                         {expected.marker_line}}));
        const std::vector<Table> tables = document.body_tables();
        ASSERT_EQ(tables.size(), 1u);
        // The name is replaced inside a longer cell text, and oo字符oo stays because no key in the
        // table matches it.
        EXPECT_EQ(
            cell_texts(tables[0]),
            (std::vector<std::vector<std::string>>{{std::string(expected.name) + "的工资情况", expected.amount},
                                                   {"这里类似进行扩张", "用自定义的特殊标识即可，比如oo字符oo"}}));
        // Filling the template must not lose the table's style reference.
        const auto parts = testing::read_zip(testing::read_binary_file(dir.file(expected.file)));
        EXPECT_NE(parts.at("word/document.xml").find("<w:tblStyle"), std::string::npos);
    }
}

TEST(SampleFiles, AFolderThatCannotBeWrittenFailsAndLeavesNothing)
{
    TempDir dir;
    const std::string missing_folder = dir.file("没有这个文件夹");
    EXPECT_THROW(write_sample_template(sample_template_path(missing_folder)), FileAccessError);
    EXPECT_THROW(write_sample_table(sample_table_path(missing_folder)), FileAccessError);
    // The empty listing shows that the failed writes created neither the missing folder nor a
    // partial file beside it.
    EXPECT_EQ(dir.listing(), std::vector<std::string>{});
}

TEST(SampleFiles, OverlappingGenerationsLeaveWholeFiles)
{
    TempDir dir;
    const std::string template_path = sample_template_path(dir.file(""));
    const std::string table_path = sample_table_path(dir.file(""));
    // Each thread writes both files five times, so each path is written ten times in all. The
    // paths are captured by reference, so both threads must be joined before this test returns.
    auto generate = [&] {
        for (int round = 0; round < 5; ++round) {
            write_sample_template(template_path);
            write_sample_table(table_path);
        }
    };
    std::thread first(generate);
    std::thread second(generate);
    first.join();
    second.join();

    // Exactly two names may remain, so a leftover temporary file would fail the test. The checks
    // after it show that the surviving files can still be read whole.
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"示例excel替换信息表.xlsx", "示例word模板.docx"}));
    EXPECT_EQ(
        testing::package_problems(testing::read_binary_file(dir.path() / testing::utf8_path("示例word模板.docx"))),
        std::vector<std::string>{});
    EXPECT_EQ(getExcelData(table_path, "替换信息").size(), 2u);
}

}  // namespace
}  // namespace quorvane
