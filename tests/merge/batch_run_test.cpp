/*
 * Runs run_batch on a Word template and a workbook in a temporary folder and judges it by the
 * files it leaves, the lines it reports and the error it throws. The fixture writes the template
 * before a test starts; the test writes its table, runs the batch and compares the folder listing
 * with the two recorded streams. A finished record adds two lines to the run log, so the length of
 * that log tells how many documents were completed before a failure. Later tests change the
 * template from inside a callback or start two runs at once.
 */
#include "merge/batch_run.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "formats/docx/document.h"
#include "formats/errors.h"
#include "formats/file_system.h"
#include "support/docx_fixture.h"
#include "support/package_check.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::TableRows;
using testing::TempDir;

// The name marker sits in one formatted run of a body paragraph and the amount marker in a table
// cell, so a record with both keys goes through both kinds of replacement. With 300 for oo金额oo the
// cell text becomes 金额300元: the first 金额 is plain text and stays.
const std::string kTemplateBody =
    "<w:p><w:r><w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr>"
    "<w:t xml:space=\"preserve\">姓名：oo名称oo</w:t></w:r></w:p>"
    "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:p><w:r><w:t>金额oo金额oo元</w:t></w:r></w:p></w:tc>"
    "</w:tr></w:tbl>";

// Lines in the order they arrived, one list per sink.
struct RunResult {
    std::vector<std::string> diagnostics;
    std::vector<std::string> run_log;
};

class BatchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name is UTF-8 text, which std::filesystem would read in another narrow encoding on
        // some platforms, hence the conversion.
        testing::write_binary_file(dir.path() / testing::utf8_path("模板.docx"), testing::make_docx(kTemplateBody));
    }

    // Writes to one fixed path, so a second call within a test replaces the table for the next
    // run.
    void write_table(const TableRows& rows, const std::string& sheet = "替换信息")
    {
        testing::write_table(table_path(), sheet, rows);
    }

    std::string template_path() const { return dir.file("模板.docx"); }
    std::string table_path() const { return dir.file("表.xlsx"); }

    // Runs the batch, keeping what it wrote; rethrows its failure after recording.
    RunResult run(const std::string& word, const std::string& excel)
    {
        RunResult result;
        run_batch(
            word, excel, [&](const std::string& line) { result.diagnostics.push_back(line); },
            [&](const std::string& line) { result.run_log.push_back(line); });
        return result;
    }

    // The result is declared outside the throwing call, so the lines reported before the failure
    // are still there to return. EXPECT_THROW also accepts types derived from Failure; if nothing
    // or something else is thrown, the test is marked failed but goes on.
    template <typename Failure> RunResult run_expecting(const std::string& word, const std::string& excel)
    {
        RunResult result;
        EXPECT_THROW(run_batch(
                         word, excel, [&](const std::string& line) { result.diagnostics.push_back(line); },
                         [&](const std::string& line) { result.run_log.push_back(line); }),
                     Failure);
        return result;
    }

    // Reads the saved file back from disk. Paragraph texts come first and cell texts after them,
    // wherever the tables stand in the body, so with the fixture's template index 0 is the name
    // line and index 1 the amount cell.
    std::vector<std::string> body_texts(const std::string& name) const
    {
        const DocxDocument document = DocxDocument::open(dir.file(name));
        std::vector<std::string> texts;
        for (const Paragraph& p : document.body_paragraphs()) {
            texts.push_back(p.text());
        }
        for (const Table& t : document.body_tables()) {
            for (const Row& r : t.rows()) {
                for (const Cell& c : r.cells()) {
                    texts.push_back(c.text());
                }
            }
        }
        return texts;
    }

    TempDir dir;
};

TEST_F(BatchRun, ThreeRecordsGiveThreeDocumentsAndSixLogLines)
{
    write_table(testing::text_rows({{"oo名称oo", "oo金额oo"}, {"李四", "300"}, {"王五", "400"}, {"赵六", "500"}}));

    const RunResult result = run(template_path(), table_path());

    // Listings are compared in byte order: "-" (0x2D) sorts before "." (0x2E), which puts the
    // outputs ahead of 模板.docx.
    EXPECT_EQ(dir.listing(),
              (std::vector<std::string>{"模板-李四.docx", "模板-王五.docx", "模板-赵六.docx", "模板.docx", "表.xlsx"}));
    const std::string hyphens(30, '-');
    EXPECT_EQ(result.run_log,
              (std::vector<std::string>{"共需生成3个替换后的新文件,已替换完成1个，", hyphens,
                                        "共需生成3个替换后的新文件,已替换完成2个，", hyphens,
                                        "共需生成3个替换后的新文件,已替换完成3个，", hyphens}));
    // The two path lines open the run once; the five lines after them belong to the first record:
    // its folder, its output path and three trace lines.
    const std::vector<std::string> first_record(result.diagnostics.begin(), result.diagnostics.begin() + 7);
    EXPECT_EQ(first_record,
              (std::vector<std::string>{
                  table_path(),
                  template_path(),
                  dir.path().generic_string() + "/",
                  dir.file("模板-李四.docx"),
                  "//****//正在第1行替换:oo名称oo----->李四",
                  "正在扫描第 1 表格",
                  "//****//正在第1表格内替换:oo金额oo----->300",
              }));
    // Two path lines and five lines for each of three records make 17.
    EXPECT_EQ(result.diagnostics.size(), 2u + 3u * 5u);
    // The second output is the telling one: had the first record been applied to a document that
    // later records reuse, its markers would be gone and 李四 and 300 would show here.
    EXPECT_EQ(body_texts("模板-王五.docx"), (std::vector<std::string>{"姓名：王五", "金额400元"}));
}

// A stream that takes each record's trace lines at once gets the same text as one that takes
// them line by line.
TEST_F(BatchRun, TraceLinesTakenAtOnceAreTheLinesWithTheirLineFeeds)
{
    write_table(testing::text_rows({{"oo名称oo", "oo金额oo"}, {"李四", "300"}, {"王五", "400"}, {"赵六", "500"}}));
    std::string line_by_line;
    const LineSink to_text = [&](const std::string& line) { line_by_line += line + "\n"; };
    // The first two sinks append to one text, so it holds the path lines and the trace lines in
    // the order they were reported.
    run_batch(template_path(), table_path(), BatchSinks{to_text, to_text, {}, [](const std::string&) {}, {}, {}});

    std::string at_once;
    std::vector<std::string> blocks;
    // Here the second sink is empty and the third takes the trace. The table and folder are the
    // same as before, so this run writes its documents over those of the first.
    run_batch(template_path(), table_path(),
              BatchSinks{[&](const std::string& line) { at_once += line + "\n"; },
                         {},
                         [&](std::string_view lines) {
                             // A string_view owns no text, so the block is copied to outlive the
                             // call. Its lines already end in line feeds, and adding one as the
                             // line sinks do would break the comparison.
                             blocks.emplace_back(lines);
                             at_once += lines;
                         },
                         [](const std::string&) {},
                         {},
                         {}});

    EXPECT_EQ(at_once, line_by_line);
    // One block per record, holding only the trace lines; the folder and output path lines still
    // come through the first sink.
    EXPECT_EQ(blocks,
              (std::vector<std::string>{"//****//正在第1行替换:oo名称oo----->李四\n正在扫描第 1 表格\n"
                                        "//****//正在第1表格内替换:oo金额oo----->300\n",
                                        "//****//正在第1行替换:oo名称oo----->王五\n正在扫描第 1 表格\n"
                                        "//****//正在第1表格内替换:oo金额oo----->400\n",
                                        "//****//正在第1行替换:oo名称oo----->赵六\n正在扫描第 1 表格\n"
                                        "//****//正在第1表格内替换:oo金额oo----->500\n"}));
}

TEST_F(BatchRun, OutputsAreValidPackagesThatChangeOnlyTheDocumentPart)
{
    write_table(testing::text_rows({{"oo名称oo"}, {"李四"}}));
    run(template_path(), table_path());

    const std::string output = testing::read_binary_file(dir.path() / testing::utf8_path("模板-李四.docx"));
    EXPECT_EQ(testing::package_problems(output), std::vector<std::string>{});
    const auto input_parts = testing::read_zip(testing::read_binary_file(dir.path() / testing::utf8_path("模板.docx")));
    const auto output_parts = testing::read_zip(output);
    // Equal counts, together with the lookup of every input name below, mean that no part was
    // added or lost. It has to hold before the parts are compared one by one.
    ASSERT_EQ(output_parts.size(), input_parts.size());
    for (const auto& [name, content] : input_parts) {
        ASSERT_TRUE(output_parts.count(name)) << name;
        if (name == "word/document.xml") {
            pugi::xml_document xml;
            EXPECT_TRUE(xml.load_string(output_parts.at(name).c_str()));
            // The run that held the marker keeps its formatting.
            const std::string& text = output_parts.at(name);
            EXPECT_NE(text.find("<w:b/>"), std::string::npos);
            EXPECT_NE(text.find("FF0000"), std::string::npos);
        } else {
            // Every part but the main document must come through byte for byte.
            EXPECT_EQ(output_parts.at(name), content) << name;
        }
    }
}

TEST_F(BatchRun, HeaderOnlyTableWritesNothingButThePathLines)
{
    write_table(testing::text_rows({{"oo名称oo", "oo金额oo"}}));
    // The Word path names no file, yet the run must succeed: without records the template is never
    // needed, and the path is only echoed.
    const RunResult result = run("请选择 Word 文件路径", table_path());
    EXPECT_EQ(result.diagnostics, (std::vector<std::string>{table_path(), "请选择 Word 文件路径"}));
    EXPECT_TRUE(result.run_log.empty());
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"模板.docx", "表.xlsx"}));
}

TEST_F(BatchRun, BlankRowsDuplicateAndNumericNames)
{
    TableRows rows = testing::text_rows({{"oo名称oo", "oo金额oo"}, {"李四", "1"}});
    // A row without cells between filled rows still counts as a record with blank values, so its
    // output is named 模板-.docx.
    rows.push_back({});
    // The same name as the first record: the later document takes the place of the earlier one,
    // which is why the text below says 2 and not 1.
    rows.push_back({std::string("李四"), std::string("2")});
    // Numbers reach both the file name and the text with their decimal place, as 1.0 and 3.0.
    rows.push_back({1.0, 3.0});
    write_table(rows);

    const RunResult result = run(template_path(), table_path());

    EXPECT_EQ(dir.listing(),
              (std::vector<std::string>{"模板-.docx", "模板-1.0.docx", "模板-李四.docx", "模板.docx", "表.xlsx"}));
    EXPECT_EQ(body_texts("模板-.docx"), (std::vector<std::string>{"姓名：", "金额元"}));
    EXPECT_EQ(body_texts("模板-李四.docx"), (std::vector<std::string>{"姓名：李四", "金额2元"}));
    EXPECT_EQ(body_texts("模板-1.0.docx"), (std::vector<std::string>{"姓名：1.0", "金额3.0元"}));
    // Four records give eight lines although only three files remain. Progress counts records, and
    // the line for record n is at index 2 * (n - 1), so index 6 is the fourth.
    EXPECT_EQ(result.run_log.size(), 8u);
    EXPECT_EQ(result.run_log[6], "共需生成4个替换后的新文件,已替换完成4个，");
}

TEST_F(BatchRun, RefusedNameEndsTheRunBeforeAnythingIsWrittenForIt)
{
    write_table(testing::text_rows({{"oo名称oo"}, {"李四"}, {"销售/北京"}, {"王五"}}));

    const RunResult result = run_expecting<RefusedNameError>(template_path(), table_path());

    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"模板-李四.docx", "模板.docx", "表.xlsx"}));
    // Only the first record was finished; 王五, after the refused row, was not started.
    EXPECT_EQ(result.run_log.size(), 2u);
    // The record was applied (its trace lines are out) but its document never reached the disk.
    const std::vector<std::string> last_record(result.diagnostics.end() - 4, result.diagnostics.end());
    EXPECT_EQ(last_record,
              (std::vector<std::string>{dir.path().generic_string() + "/", dir.file("模板-销售/北京.docx"),
                                        "//****//正在第1行替换:oo名称oo----->销售/北京", "正在扫描第 1 表格"}));
}

TEST_F(BatchRun, NameTheFileSystemRefusesEndsTheRunAtThatRecord)
{
    // Too long for the folder's file system: said as a refused name, with its row and the limit.
    write_table(testing::text_rows({{"oo名称oo"}, {"李四"}, {std::string(300, 'x')}}));
    const RunResult result = run_expecting<RefusedNameError>(template_path(), table_path());
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"模板-李四.docx", "模板.docx", "表.xlsx"}));
    EXPECT_EQ(result.run_log.size(), 2u);
}

TEST_F(BatchRun, OutputThatCannotBeReplacedEndsTheRunAndKeepsWhatStoodThere)
{
    write_table(testing::text_rows({{"oo名称oo"}, {"李四"}, {"王五"}, {"赵六"}}));
    // A folder where the second output should go: no file can replace it.
    std::filesystem::create_directory(dir.path() / testing::utf8_path("模板-王五.docx"));

    const RunResult result = run_expecting<FileAccessError>(template_path(), table_path());

    // The exact listing would also show a partly written file left beside the outputs.
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"模板-李四.docx", "模板-王五.docx", "模板.docx", "表.xlsx"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / testing::utf8_path("模板-王五.docx")));
    // The folder must also stay empty, so the document was not put inside it instead.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / testing::utf8_path("模板-王五.docx")));
    EXPECT_EQ(result.run_log.size(), 2u);
}

TEST_F(BatchRun, TableFailuresEndTheRunAfterThePathLines)
{
    const std::vector<std::string> path_lines_unset{"请选择 Excel 文件路径", template_path()};
    // The text of an unfilled path field is passed on as a path and fails as a missing file, after
    // both paths were reported.
    RunResult result = run_expecting<FileNotFoundError>(template_path(), "请选择 Excel 文件路径");
    EXPECT_EQ(result.diagnostics, path_lines_unset);

    testing::write_binary_file(dir.path() / testing::utf8_path("表.xlsx"), "not a workbook");
    result = run_expecting<NotAPackageError>(template_path(), table_path());
    EXPECT_EQ(result.diagnostics.size(), 2u);

    // The sheet name here ends in a space, and the comparison is exact, so the table opens but the
    // sheet is not found.
    write_table(testing::text_rows({{"oo名称oo"}, {"李四"}}), "替换信息 ");
    result = run_expecting<SheetNotFoundError>(template_path(), table_path());
    EXPECT_EQ(result.diagnostics.size(), 2u);

    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"模板.docx", "表.xlsx"}));
}

// The template is read while the table is, but a failure of the table's still comes first.
TEST_F(BatchRun, TableFailuresComeBeforeTheTemplates)
{
    testing::write_binary_file(dir.path() / testing::utf8_path("坏.docx"), "PK but not really");
    testing::write_binary_file(dir.path() / testing::utf8_path("表.xlsx"), "not a workbook");
    // Both inputs are bad and would give different errors, so the type shows which was raised: a
    // missing template alone would give FileNotFoundError.
    RunResult result = run_expecting<NotAPackageError>("请选择 Word 文件路径", table_path());
    EXPECT_EQ(result.diagnostics, (std::vector<std::string>{table_path(), "请选择 Word 文件路径"}));

    write_table(testing::text_rows({{"oo名称oo"}, {"李四"}}), "替换信息 ");
    // Now the template is the one that is no package, and the missing sheet must still be what is
    // reported.
    result = run_expecting<SheetNotFoundError>(dir.file("坏.docx"), table_path());
    EXPECT_EQ(result.diagnostics, (std::vector<std::string>{table_path(), dir.file("坏.docx")}));
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"坏.docx", "模板.docx", "表.xlsx"}));
}

TEST_F(BatchRun, MissingNameColumnEndsTheRunAfterTheFirstFolderLine)
{
    write_table(testing::text_rows({{"oo金额oo"}, {"300"}}));
    // The output name is built from the oo名称oo column. The folder line needs only the template
    // path and is already out, while the output path line can't be made.
    const RunResult result = run_expecting<MissingNameColumnError>(template_path(), table_path());
    EXPECT_EQ(result.diagnostics,
              (std::vector<std::string>{table_path(), template_path(), dir.path().generic_string() + "/"}));
    EXPECT_TRUE(result.run_log.empty());
}

TEST_F(BatchRun, TemplateFailuresEndTheRunAtOpening)
{
    write_table(testing::text_rows({{"oo名称oo"}, {"李四"}}));
    // The path has neither folder nor extension, so the folder line is a bare "/" and the whole
    // text serves as the stem of the output name. The template is opened after these lines and
    // before any trace line.
    RunResult result = run_expecting<FileNotFoundError>("请选择 Word 文件路径", table_path());
    EXPECT_EQ(result.diagnostics,
              (std::vector<std::string>{table_path(), "请选择 Word 文件路径", "/", "/请选择 Word 文件路径-李四.docx"}));

    testing::write_binary_file(dir.path() / testing::utf8_path("坏.docx"), "PK but not really");
    result = run_expecting<NotAPackageError>(dir.file("坏.docx"), table_path());
    EXPECT_EQ(result.diagnostics.size(), 4u);
    EXPECT_TRUE(result.run_log.empty());
}

TEST_F(BatchRun, TemplateRemovedDuringTheRunKeepsTheEarlierOutputs)
{
    write_table(testing::text_rows({{"oo名称oo"}, {"李四"}, {"王五"}}));
    RunResult result;
    EXPECT_THROW(run_batch(
                     template_path(), table_path(),
                     [&](const std::string& line) { result.diagnostics.push_back(line); },
                     [&](const std::string& line) {
                         result.run_log.push_back(line);
                         // Runs for both log lines of the first record. The second call finds
                         // nothing to remove and returns false without throwing.
                         std::filesystem::remove(dir.path() / testing::utf8_path("模板.docx"));
                     }),
                 FileNotFoundError);
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"模板-李四.docx", "表.xlsx"}));
    EXPECT_EQ(result.run_log.size(), 2u);
    // The second record got as far as its output path but has no trace lines, so a template that
    // has gone stops the run even though it was read before.
    EXPECT_EQ(result.diagnostics.back(), dir.file("模板-王五.docx"));
}

// The records after the first are filled ahead while it is written, from the template as it
// was; a template changed after the first record still gives the later ones.
TEST_F(BatchRun, TemplateChangedDuringTheRunChangesTheLaterOutputs)
{
    write_table(testing::text_rows({{"oo名称oo"}, {"李四"}, {"王五"}, {"赵六"}, {"钱七"}}));
    RunResult result;
    run_batch(
        template_path(), table_path(), [&](const std::string& line) { result.diagnostics.push_back(line); },
        [&](const std::string& line) {
            result.run_log.push_back(line);
            // True once, after the hyphen line that closes the first record, so the template is
            // rewritten a single time.
            if (result.run_log.size() == 2) {
                // Time for the worker to fill the next records from the template as it was.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                testing::write_binary_file(dir.path() / testing::utf8_path("模板.docx"),
                                           testing::make_docx("<w:p><w:r><w:t>新：oo名称oo</w:t></w:r></w:p>"));
            }
        });
    // Four records ran to the end: the changed template is no failure.
    EXPECT_EQ(result.run_log.size(), 8u);
    const auto body_of = [&](const std::string& name) {
        return testing::body_xml_of(read_file(dir.file("模板-" + name + ".docx")));
    };
    EXPECT_NE(body_of("李四").find("姓名：李四"), std::string::npos);
    // Copies filled ahead from the old template must not be used. The pause makes such copies
    // likely, but the expected texts are the same with or without them.
    for (const char* name : {"王五", "赵六", "钱七"}) {
        EXPECT_NE(body_of(name).find(std::string("新：") + name), std::string::npos) << name;
    }
}

TEST_F(BatchRun, OverlappingRunsTakeTurns)
{
    // Two and three records: the run log gets 4 + 6 = 10 lines in all. Both tables name 甲 and 乙,
    // so the two runs write the same two files.
    testing::write_table(dir.file("二.xlsx"), "替换信息", testing::text_rows({{"oo名称oo"}, {"甲"}, {"乙"}}));
    testing::write_table(dir.file("三.xlsx"), "替换信息", testing::text_rows({{"oo名称oo"}, {"甲"}, {"乙"}, {"丙"}}));
    std::mutex log_mutex;
    std::vector<std::string> run_log;
    auto start = [&](const std::string& table) {
        // The table path is captured by value because the caller's argument is a temporary that is
        // gone before the thread ends; the objects captured by reference outlive both joins.
        return std::thread([&, table] {
            run_batch(
                template_path(), table, [](const std::string&) {},
                [&](const std::string& line) {
                    // Guards the vector should both threads report at once. It does not order the
                    // runs, which is what the loop below checks.
                    std::lock_guard lock(log_mutex);
                    run_log.push_back(line);
                });
        });
    };
    std::thread first = start(dir.file("二.xlsx"));
    std::thread second = start(dir.file("三.xlsx"));
    first.join();
    second.join();

    ASSERT_EQ(run_log.size(), 10u);
    // Each run's progress lines stand together: the other run never wrote in between.
    const std::string first_count = run_log[0].substr(0, run_log[0].find("个"));
    const std::size_t first_lines = first_count == "共需生成2" ? 4 : 6;
    // Steps over the hyphen lines, which look alike in both runs. If the run of two came first,
    // indexes 0 and 2 must match its count and 4, 6 and 8 must not.
    for (std::size_t index = 0; index < run_log.size(); index += 2) {
        EXPECT_EQ(run_log[index].substr(0, run_log[index].find("个")) == first_count, index < first_lines) << index;
    }
    for (const char* name : {"模板-甲.docx", "模板-乙.docx", "模板-丙.docx"}) {
        EXPECT_EQ(testing::package_problems(testing::read_binary_file(dir.file(name))), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace quorvane
