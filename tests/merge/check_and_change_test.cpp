/*
 * Applies one record of keys and values to small Word bodies and checks the resulting texts, the
 * trace lines and the saved XML. The cases go through apply_record_to, which fills a compact and
 * an indented copy directly and again through TemplateCache, requires all of them to agree and
 * hands back the compact result. The expectations share two rules: a body paragraph is searched
 * run by run, while in a cell a marker may span runs, and the paragraphs are traced before the
 * tables wherever these stand.
 */
#include "merge/check_and_change.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "merge/template_cache.h"
#include "support/docx_fixture.h"
#include "support/docx_layout.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::paragraph_xml;
using testing::run_xml;
using testing::table_xml;

// Two views of one changed document: the texts are read from it in memory, the XML from the bytes
// it saves, so a change that is lost on saving shows up.
struct Applied {
    std::vector<std::string> trace;
    std::vector<std::vector<std::string>> run_texts;  // per body paragraph
    std::vector<std::string> cell_texts;  // every cell of every body table
    std::string body_xml;  // the saved body
    std::string document_xml;  // the saved main part
    std::vector<std::string> order_problems;  // of the saved main part
};

Applied apply_record_laid_out(const std::string& body_xml, const ReplaceDict& record, testing::Layout layout)
{
    DocxDocument document = DocxDocument::from_bytes(testing::make_docx_laid_out(body_xml, layout), "fixture.docx");
    Applied applied;
    check_and_change(document, record, [&](const std::string& line) { applied.trace.push_back(line); });
    // Read after the record is applied and before saving. A paragraph without runs adds an empty
    // list, which keeps the index equal to the paragraph's position.
    for (const Paragraph& p : document.body_paragraphs()) {
        std::vector<std::string> texts;
        for (const Run& r : p.runs()) {
            texts.push_back(r.text());
        }
        applied.run_texts.push_back(texts);
    }
    for (const Table& t : document.body_tables()) {
        for (const Row& row : t.rows()) {
            for (const Cell& cell : row.cells()) {
                applied.cell_texts.push_back(cell.text());
            }
        }
    }
    // Saved once, so the body, the main part and the order check all describe the same bytes.
    const std::string saved = document.to_bytes();
    applied.body_xml = testing::body_xml_of(saved);
    applied.document_xml = testing::read_zip(saved).at("word/document.xml");
    applied.order_problems = testing::order_problems(testing::read_zip(saved).at("word/document.xml"));
    return applied;
}

// The trace and main part of the copy a batch run makes of the template, through its cache.
std::pair<std::vector<std::string>, std::string> filled_through_cache(const std::string& package,
                                                                      const ReplaceDict& record)
{
    // The cache reads from a path, so the package has to be on disk. The folder is declared first
    // and therefore outlives the cache and the copy.
    const testing::TempDir folder;
    testing::write_binary_file(folder.path() / testing::utf8_path("模板.docx"), package);
    TemplateCache cache;
    // The template is read before the fill, which takes no path and works on what was read.
    cache.read(folder.file("模板.docx"));
    std::vector<std::string> trace;
    const FilledDocument copy = cache.fill(record, [&](const std::string& line) { trace.push_back(line); });
    return {trace, testing::read_zip(copy.to_bytes()).at("word/document.xml")};
}

// The record applied to the body as it stands and to a pretty-printed copy of it: both must
// give the same trace, texts and body apart from the indentation, in a valid order; and a
// batch run's copies of either, the same trace and main part.
Applied apply_record_to(const std::string& body_xml, const ReplaceDict& record)
{
    const Applied compact = apply_record_laid_out(body_xml, record, testing::Layout::compact);
    const Applied indented = apply_record_laid_out(body_xml, record, testing::Layout::indented);
    EXPECT_EQ(indented.trace, compact.trace);
    EXPECT_EQ(indented.run_texts, compact.run_texts);
    EXPECT_EQ(indented.cell_texts, compact.cell_texts);
    // Only the indented result is stripped; the compact one is the reference and must match
    // without any change.
    EXPECT_EQ(testing::unindented(indented.body_xml), compact.body_xml);
    EXPECT_EQ(compact.order_problems, std::vector<std::string>{});
    EXPECT_EQ(indented.order_problems, std::vector<std::string>{});
    // Pointers spare a copy of both results. Each layout is compared with its own direct result,
    // because the main part has to match to the byte, indentation included.
    for (const auto& [layout, applied] :
         {std::pair{testing::Layout::compact, &compact}, std::pair{testing::Layout::indented, &indented}}) {
        const auto [trace, document_xml] = filled_through_cache(testing::make_docx_laid_out(body_xml, layout), record);
        EXPECT_EQ(trace, applied->trace);
        EXPECT_EQ(document_xml, applied->document_xml);
    }
    // The compact body has no indentation, so a test can search body_xml for exact pieces of XML.
    return compact;
}

TEST(CheckAndChange, WorkedExampleTraceAndTexts)
{
    const std::string body = paragraph_xml(run_xml("这里是姓名：oo名称oo")) +
        table_xml({{paragraph_xml(run_xml("oo名称oo的工资情况")), paragraph_xml(run_xml("oo金额oo"))},
                   {paragraph_xml(run_xml("这里类似进行扩张")),
                    paragraph_xml(run_xml("用自定义的特殊标识即可，比如oo字符oo"))}}) +
        paragraph_xml(run_xml("这里是落款日期：oo落款日期oo")) +
        paragraph_xml(run_xml("这里是使用其他标识符替换：比如oo关键字oo，比如这个，在比如：##可以无限扩展，"
                              "oo标识符也可以去掉##"));
    // The key beginning with oo继续扩展 occurs nowhere in the body and so leaves no trace line. In
    // turn, oo字符oo in the last cell has no key here and must stay.
    const ReplaceDict record = ReplaceDict::from_pairs({
        {"oo名称oo", "李四"},
        {"oo金额oo", "300"},
        {"oo落款日期oo", "5月1日"},
        {"oo关键字oo", "oo关键字oo"},
        {"oo继续扩展,可以无限扩展，oo标识符也可以去掉oo", "##可以无限扩展，oo标识符也可以去掉##"},
        {"比如这个", "替换为那个1"},
    });

    const Applied applied = apply_record_to(body, record);

    // The paragraphs below the table are traced before the table scan. Within one run the lines
    // follow the order of the keys: oo关键字oo, then 比如这个. A key found in a paragraph and again in a
    // cell is traced in both places.
    EXPECT_EQ(applied.trace,
              (std::vector<std::string>{
                  "//****//正在第1行替换:oo名称oo----->李四",
                  "//****//正在第1行替换:oo落款日期oo----->5月1日",
                  "//****//正在第1行替换:oo关键字oo----->oo关键字oo",
                  "//****//正在第1行替换:比如这个----->替换为那个1",
                  "正在扫描第 1 表格",
                  "//****//正在第1表格内替换:oo名称oo----->李四",
                  "//****//正在第1表格内替换:oo金额oo----->300",
              }));
    EXPECT_EQ(applied.run_texts,
              (std::vector<std::vector<std::string>>{
                  {"这里是姓名：李四"},
                  {"这里是落款日期：5月1日"},
                  {"这里是使用其他标识符替换：比如oo关键字oo，替换为那个1，在比如：##可以无限扩展，"
                   "oo标识符也可以去掉##"},
              }));
    EXPECT_EQ(applied.cell_texts,
              (std::vector<std::string>{"李四的工资情况", "300", "这里类似进行扩张",
                                        "用自定义的特殊标识即可，比如oo字符oo"}));
}

TEST(CheckAndChange, MarkerSplitOverRunsIsFoundInACellButNotInAParagraph)
{
    // Neither run holds the whole marker: one ends in oo名 and the other is 称oo. The same paragraph
    // is used in the body and in a cell, so only its place can make the difference.
    const std::string split = paragraph_xml(run_xml("姓名：oo名", "<w:b/>") + run_xml("称oo"));
    const Applied applied =
        apply_record_to(split + table_xml({{split}}), ReplaceDict::from_pairs({{"oo名称oo", "李四"}}));

    EXPECT_EQ(applied.run_texts, (std::vector<std::vector<std::string>>{{"姓名：oo名", "称oo"}}));
    EXPECT_EQ(applied.cell_texts, (std::vector<std::string>{"姓名：李四"}));
    EXPECT_EQ(applied.trace,
              (std::vector<std::string>{
                  "正在扫描第 1 表格",
                  "//****//正在第1表格内替换:oo名称oo----->李四",
              }));
}

TEST(CheckAndChange, RunNumberIsTheIndexWithinItsParagraph)
{
    // k is the third run of the first paragraph and the only run of the second. Counting starts at
    // 1 and begins again with each paragraph, so the trace says 3 and then 1.
    const std::string body = paragraph_xml(run_xml("甲") + run_xml("乙") + run_xml("k")) + paragraph_xml(run_xml("k"));
    const Applied applied = apply_record_to(body, ReplaceDict::from_pairs({{"k", "v"}}));
    EXPECT_EQ(applied.trace,
              (std::vector<std::string>{"//****//正在第3行替换:k----->v", "//****//正在第1行替换:k----->v"}));
}

struct OrderCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> record;
    std::string text;
    std::string result;
    // Number of keys that were found, not of replacements: k in "k k k" counts once.
    std::size_t trace_lines;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyOrder : public ::testing::TestWithParam<OrderCase> {};

// Puts the same text into a run and then into a cell, since the two are searched differently and
// must still give one result.
TEST_P(KeyOrder, KeysApplyOneAfterAnotherToTheCurrentText)
{
    const OrderCase& c = GetParam();
    const ReplaceDict record = ReplaceDict::from_pairs(c.record);
    const Applied in_run = apply_record_to(paragraph_xml(run_xml(c.text)), record);
    ASSERT_EQ(in_run.run_texts.size(), 1u);
    EXPECT_EQ(in_run.run_texts[0], std::vector<std::string>{c.result});
    EXPECT_EQ(in_run.trace.size(), c.trace_lines);

    const Applied in_cell = apply_record_to(table_xml({{paragraph_xml(run_xml(c.text))}}), record);
    EXPECT_EQ(in_cell.cell_texts, std::vector<std::string>{c.result});
    // A cell's trace also has the line that announces the table scan.
    EXPECT_EQ(in_cell.trace.size(), c.trace_lines + 1);
}

// Keys apply in record order, each to the text the earlier ones left. A to xBx, then B to y, gives
// xyx; with B first, B finds nothing and xBx stays. Inserted text is not searched again for its
// own key, so ab to abab ends after one pass, and aa in aaa takes the left pair and gives ba. In
// the last case A becomes 1, two tabs, two line feeds, 2; the inner tab and line feed become "-",
// and the tab, "-" and line feed around it become "=", giving 1=2.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyOrder,
    ::testing::Values(
        OrderCase{"later_key_sees_earlier_value", {{"A", "xBx"}, {"B", "y"}}, "A", "xyx", 2},
        OrderCase{"earlier_key_does_not_see_later_value", {{"B", "y"}, {"A", "xBx"}}, "A", "xBx", 1},
        OrderCase{"value_holding_its_key_inserted_once", {{"ab", "abab"}}, "ab-ab", "abab-abab", 1},
        OrderCase{"overlaps_left_to_right", {{"aa", "b"}}, "aaa", "ba", 1},
        OrderCase{
            "value_equal_to_key_still_traced", {{"oo关键字oo", "oo关键字oo"}}, "比如oo关键字oo", "比如oo关键字oo", 1},
        OrderCase{"one_line_for_many_occurrences", {{"k", "值"}}, "k k k", "值 值 值", 1},
        OrderCase{"blank_value_removes_marker", {{"oo名称oo", ""}}, "姓名：oo名称oo", "姓名：", 1},
        OrderCase{"absent_key_changes_nothing", {{"zz", "y"}}, "text", "text", 0},
        OrderCase{"later_key_inside_a_run_of_tabs_and_line_feeds",
                  {{"A", "1\t\t\n\n2"}, {"\t\n", "-"}, {"\t-\n", "="}},
                  "A",
                  "1=2",
                  3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckAndChange, TablesAreScannedAndNumberedEvenWhenNothingIsFound)
{
    // The first table has no match but still gets its scan line and keeps number 1, so the match
    // is reported in table 2. The paragraph between the tables is traced ahead of both.
    const std::string body = table_xml({{paragraph_xml(run_xml("无"))}}) + paragraph_xml(run_xml("k")) +
        table_xml({{paragraph_xml(run_xml("k")), paragraph_xml(run_xml("x"))}});
    const Applied applied = apply_record_to(body, ReplaceDict::from_pairs({{"k", "v"}}));
    EXPECT_EQ(applied.trace,
              (std::vector<std::string>{
                  "//****//正在第1行替换:k----->v",
                  "正在扫描第 1 表格",
                  "正在扫描第 2 表格",
                  "//****//正在第2表格内替换:k----->v",
              }));
}

TEST(CheckAndChange, EmptyRecordOrEmptyParagraphsWriteOnlyScanLines)
{
    const std::string body = "<w:p/>" + paragraph_xml(run_xml("k")) + table_xml({{paragraph_xml(run_xml("k"))}});
    // Without keys nothing is replaced although k is there twice; the table is still announced.
    EXPECT_EQ(apply_record_to(body, ReplaceDict::from_pairs({})).trace, std::vector<std::string>{"正在扫描第 1 表格"});
    // No table and no run: the trace stays empty even with a key to look for.
    EXPECT_TRUE(apply_record_to("<w:p/><w:p><w:pPr/></w:p>", ReplaceDict::from_pairs({{"k", "v"}})).trace.empty());
}

TEST(CheckAndChange, TabsAndLineBreaksInRunsTakePartInMatching)
{
    // The run reads as 甲, tab, 乙, line feed, 丙. The first key turns 甲 and 乙 into A and B, so the
    // second key, which needs 乙, finds nothing and only one line is traced.
    const std::string body = "<w:p><w:r><w:t>甲</w:t><w:tab/><w:t>乙</w:t><w:br/><w:t>丙</w:t></w:r></w:p>";
    const Applied applied = apply_record_to(body, ReplaceDict::from_pairs({{"甲\t乙", "A\tB"}, {"乙\n丙", "never"}}));
    EXPECT_EQ(applied.run_texts, (std::vector<std::vector<std::string>>{{"A\tB\n丙"}}));
    EXPECT_EQ(applied.trace.size(), 1u);
}

TEST(CheckAndChange, HyperlinkRunsAreRunsOfTheirParagraph)
{
    // The run inside the hyperlink is listed after the plain one and counts as run 2 of the
    // paragraph.
    const std::string body =
        "<w:p>" + run_xml("见") + "<w:hyperlink r:id=\"rId9\">" + run_xml("oo链接oo") + "</w:hyperlink></w:p>";
    const Applied applied = apply_record_to(body, ReplaceDict::from_pairs({{"oo链接oo", "官网"}}));
    EXPECT_EQ(applied.run_texts, (std::vector<std::vector<std::string>>{{"见", "官网"}}));
    EXPECT_EQ(applied.trace, std::vector<std::string>{"//****//正在第2行替换:oo链接oo----->官网"});
}

// A content control bound to custom XML shows the bound value rather than the text it holds:
// one whose text a replacement changes loses its binding, and every other control stays as
// it was.
TEST(CheckAndChange, ChangedTextInABoundContentControlUnbindsIt)
{
    using testing::bound_control_xml;
    // The controls stand inside a paragraph, inside a cell's paragraph, around a whole paragraph
    // and around a whole cell, since the changed text may lie at different depths below its
    // control.
    const std::string body = paragraph_xml(bound_control_xml("changed", run_xml("甲方：oo名称oo"))) +
        paragraph_xml(bound_control_xml("untouched", run_xml("不变"))) +
        paragraph_xml(bound_control_xml("same_value", run_xml("oo金额oo"))) +
        table_xml({{paragraph_xml(bound_control_xml("changed_in_a_cell", run_xml("oo名称oo")) +
                                  bound_control_xml("untouched_in_a_cell", run_xml("乙"))),
                    bound_control_xml("around_paragraphs", paragraph_xml(run_xml("段oo名称oo")))}}) +
        "<w:tbl><w:tblPr/><w:tblGrid/><w:tr>" +
        bound_control_xml("around_a_cell", "<w:tc>" + paragraph_xml(run_xml("格oo名称oo")) + "</w:tc>") +
        "</w:tr></w:tbl>";
    // The amount key is replaced by itself: it is found and replaced, yet the text stays equal, so
    // the same_value control must keep its binding.
    const Applied applied =
        apply_record_to(body, ReplaceDict::from_pairs({{"oo名称oo", "李四"}, {"oo金额oo", "oo金额oo"}}));
    EXPECT_EQ(applied.run_texts, (std::vector<std::vector<std::string>>{{"甲方：李四"}, {"不变"}, {"oo金额oo"}}));
    // A cell wrapped in a control is still read as a cell of its row.
    EXPECT_EQ(applied.cell_texts, (std::vector<std::string>{"李四乙", "段李四", "格李四"}));
    // Builds an empty control for the field and cuts it before its content, which leaves the
    // opening with its properties and binding as the fixture writes them.
    const auto properties = [](const std::string& field) {
        const std::string control = bound_control_xml(field, "");
        return control.substr(0, control.find("<w:sdtContent>"));
    };
    for (const char* bound : {"untouched", "same_value", "untouched_in_a_cell"}) {
        EXPECT_NE(applied.body_xml.find(properties(bound)), std::string::npos) << bound;
    }
    // The binding path must be gone while the control itself remains with its alias and text type.
    // The closing [1] keeps "changed" from matching the path of "changed_in_a_cell".
    for (const std::string unbound : {"changed", "changed_in_a_cell", "around_paragraphs", "around_a_cell"}) {
        EXPECT_EQ(applied.body_xml.find("/root[1]/" + unbound + "[1]"), std::string::npos) << unbound;
        EXPECT_NE(applied.body_xml.find("<w:sdt><w:sdtPr><w:alias w:val=\"" + unbound + "\"/><w:text/></w:sdtPr>"),
                  std::string::npos)
            << unbound;
    }
}

}  // namespace
}  // namespace quorvane
