// Table cells of a .docx body: rows and cells behind wrappers, the cell's text, and rewriting
// it while the untouched text keeps its runs, paragraphs and nested tables.
#include <gtest/gtest.h>

#include <ostream>

#include "formats/docx/document.h"
#include "support/docx_fixture.h"
#include "support/docx_layout.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::body_xml_of;
using testing::kLayouts;
using testing::Layout;
using testing::make_docx;
using testing::table_xml;

// Wraps the given XML as the single cell of a single-row table, so that cell(0, 0) of the first
// body table is the cell under test in every layout.
DocxDocument document_with_cell(const std::string& cell_inner_xml, Layout layout)
{
    return DocxDocument::from_bytes(testing::make_docx_laid_out(table_xml({{cell_inner_xml}}), layout), "cells.docx");
}

// The inner XML of the (outer) cell of a one-cell table, as saved.
std::string saved_cell_xml(const DocxDocument& document)
{
    const std::string body = body_xml_of(document.to_bytes());
    // The closing bracket in the search text keeps this from matching w:tcPr. A start tag with
    // attributes would not be found.
    const auto open = body.find("<w:tc>");
    // Searching from the end skips the closing tags of nested tables, so their XML stays inside
    // the result. With a second cell in the outer table this would run on into that cell, which is
    // why the helper needs a one-cell table.
    const auto close = body.rfind("</w:tc>");
    // 6 is the length of the opening tag. When either tag is missing the result is empty, which
    // then fails the caller's comparison instead of making substr throw.
    return open == std::string::npos || close == std::string::npos ? std::string()
                                                                   : body.substr(open + 6, close - open - 6);
}

// The cell's own paragraphs are "ab", "", "c\td" and "e", joined by line feeds into
// "ab\n\nc\td\ne". The hyperlink's run counts as part of its paragraph, the empty paragraph still
// adds its line feed, and a w:tab reads as a tab. Paragraphs inside a content control or custom
// XML belong to the cell, while the word "nested" does not appear because a nested table has cells
// of its own.
TEST(CellText, OwnParagraphsJoinedWithoutNestedTables)
{
    for (const Layout layout : kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        auto document = document_with_cell(
            "<w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>"
            "<w:p><w:r><w:t>a</w:t></w:r><w:hyperlink r:id=\"rId2\"><w:r><w:t>b</w:t></w:r></w:hyperlink></w:p>" +
                table_xml({{"<w:p><w:r><w:t>nested</w:t></w:r></w:p>"}}) +
                "<w:p/>"
                "<w:sdt><w:sdtContent><w:p><w:r><w:t>c</w:t><w:tab/><w:t>d</w:t></w:r></w:p></w:sdtContent></w:sdt>"
                "<w:customXml w:element=\"x\"><w:p><w:r><w:t>e</w:t></w:r></w:p></w:customXml>",
            layout);
        EXPECT_EQ(document.body_tables().at(0).cell(0, 0).text(), "ab\n\nc\td\ne");
    }
}

TEST(TableRows, RowsAndCellsBehindContentControlsAndCustomXml)
{
    const std::string p = "<w:p><w:r><w:t>";
    const std::string q = "</w:t></w:r></w:p>";
    // The second row sits in a content control, and its cells are reached in three ways: through
    // custom XML, through another content control and directly. Reading must look through the
    // wrappers and keep document order.
    auto document = DocxDocument::from_bytes(make_docx("<w:tbl><w:tblPr/><w:tblGrid/>"
                                                       "<w:tr><w:tc>" +
                                                       p + "a" + q +
                                                       "</w:tc></w:tr>"
                                                       "<w:sdt><w:sdtPr/><w:sdtContent><w:tr>"
                                                       "<w:customXml w:element=\"c\"><w:tc>" +
                                                       p + "b" + q +
                                                       "</w:tc></w:customXml>"
                                                       "<w:sdt><w:sdtContent><w:tc>" +
                                                       p + "c" + q +
                                                       "</w:tc></w:sdtContent></w:sdt>"
                                                       "<w:tc>" +
                                                       p + "d" + q +
                                                       "</w:tc>"
                                                       "</w:tr></w:sdtContent></w:sdt></w:tbl>"
                                                       "<w:p/>" +
                                                       table_xml({{p + "second" + q}})),
                                             "rows.docx");
    const auto tables = document.body_tables();
    ASSERT_EQ(tables.size(), 2u);
    const auto rows = tables[0].rows();
    // Checked first so that a lost or doubled row is reported as such. The row inside the content
    // control counts like the plain one.
    ASSERT_EQ(rows.size(), 2u);
    std::string texts;
    for (const auto& row : rows) {
        // A bar closes each cell and a slash each row, so the one string shows the texts, their
        // order and the number of cells in each row.
        for (const auto& cell : row.cells()) {
            texts += cell.text() + "|";
        }
        texts += "/";
    }
    EXPECT_EQ(texts, "a|/b|c|d|/");
    EXPECT_EQ(tables[1].cell(0, 0).text(), "second");
    // Rows may differ in length. Row 1 has cells 0 to 2, so column 3 is the first one past its end
    // and must throw rather than yield an empty cell.
    EXPECT_THROW(tables[0].cell(1, 3), CellNotFoundError);
}

enum class Operation { replace_all, set_text };

// One row of the table of cases below. The strings are plain pointers to literals, which live as
// long as the program, so a case can be copied freely by gtest.
struct CellEdit {
    const char* name;
    const char* cell_xml;
    Operation operation;
    // The text to look for when the operation is replace_all, or the complete new cell text for
    // set_text. A "\n" in a key matches the break between two paragraphs.
    const char* key_or_text;
    // Read for replace_all alone; the set_text cases leave it empty and give 0 as the count.
    const char* value;
    // Expected inner XML in compact form. It also shows which text was rewritten: a w:t that was
    // changed comes out with xml:space="preserve", while one that was not touched keeps the
    // attributes it had.
    const char* written_xml;
    const char* text;
    std::size_t count;
};

// gtest finds this through the namespace of CellEdit, so it must stay beside the struct. Without
// it a failing case would be printed as raw bytes, which here are mostly pointer values.
void PrintTo(const CellEdit& edit, std::ostream* out)
{
    *out << edit.name;
}

class CellEditing : public ::testing::TestWithParam<CellEdit> {};

TEST_P(CellEditing, KeepsUntouchedTextAndStructure)
{
    const auto& c = GetParam();
    // Every layout gets a fresh document, because the edit changes it and a second pass would
    // start from edited text.
    for (const Layout layout : kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        auto document = document_with_cell(c.cell_xml, layout);
        // The cell is a handle into the document: edits made through it show up when the document
        // itself is saved below.
        auto cell = document.body_tables().at(0).cell(0, 0);
        if (c.operation == Operation::replace_all) {
            // Counts matches in the old text. For key "k" and value "kk", the cell "k-k" plus "k"
            // gives 3 and becomes "kk-kk" and "kk"; the inserted text must not be searched again,
            // or the replacing would feed itself.
            EXPECT_EQ(cell.replace_all(c.key_or_text, c.value), c.count);
        } else {
            // Writes just the part that differs. From "Hello World!" to "Hello Earth!" the shared
            // beginning "Hello " and the final "!" stay in their runs, and only the italic run
            // changes. Pure insertions join the run of the character before them, so "X" in
            // "abXcd" becomes bold like "ab"; at the start of a paragraph they join the run that
            // follows. Differences are taken in whole characters: é and è share their first UTF-8
            // byte, yet each run must still hold complete characters.
            cell.set_text(c.key_or_text);
        }
        // Read from the live cell before anything is saved, so the object and the written file are
        // checked separately.
        EXPECT_EQ(cell.text(), c.text);
        const std::string written = saved_cell_xml(document);
        // The compact layout is compared byte for byte. For the others the indentation is removed
        // first, so that a single expected string serves every layout.
        EXPECT_EQ(layout == Layout::compact ? written : testing::unindented(written), c.written_xml);
        EXPECT_EQ(testing::order_problems(testing::read_zip(document.to_bytes()).at("word/document.xml")),
                  std::vector<std::string>{});
    }
}

// New text takes the formatting of the run where the match starts, and emptied runs remain, as in
// "前oo", "X", "oo后" giving "前V", an empty bold run and "后". When a key crosses paragraph breaks,
// the paragraphs merge under the first one's properties: "a1" and "2b" with key "1\n2" become "aX"
// and "b" in one left-aligned paragraph. If a nested table lies between them, the merged paragraph
// ends up below it. In an empty paragraph the new run copies the paragraph mark's formatting, but
// not its w:ins revision mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellEditing,
    ::testing::Values(
        CellEdit{"marker_split_over_two_runs",
                 R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr>)"
                 R"(<w:r><w:rPr><w:b/></w:rPr><w:t>姓名：oo名</w:t></w:r>)"
                 R"(<w:r><w:rPr><w:i/></w:rPr><w:t>称oo先生</w:t></w:r></w:p>)",
                 Operation::replace_all, "oo名称oo", "李四",
                 R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr>)"
                 R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">姓名：李四</w:t></w:r>)"
                 R"(<w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">先生</w:t></w:r></w:p>)",
                 "姓名：李四先生", 1},
        CellEdit{"marker_over_three_runs_middle_one_emptied",
                 R"(<w:p><w:r><w:t>前oo</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>X</w:t></w:r>)"
                 R"(<w:r><w:rPr><w:i/></w:rPr><w:t>oo后</w:t></w:r></w:p>)",
                 Operation::replace_all, "ooXoo", "V",
                 R"(<w:p><w:r><w:t xml:space="preserve">前V</w:t></w:r><w:r><w:rPr><w:b/></w:rPr></w:r>)"
                 R"(<w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">后</w:t></w:r></w:p>)",
                 "前V后", 1},
        CellEdit{"every_occurrence_in_every_paragraph",
                 R"(<w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:t>k-k</w:t></w:r></w:p>)"
                 R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>k</w:t></w:r></w:p>)",
                 Operation::replace_all, "k", "kk",
                 R"(<w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:t xml:space="preserve">kk-kk</w:t></w:r></w:p>)"
                 R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">kk</w:t></w:r></w:p>)",
                 "kk-kk\nkk", 3},
        CellEdit{"key_spanning_two_paragraphs_merges_them",
                 R"(<w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:t>a1</w:t></w:r></w:p>)"
                 R"(<w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>2b</w:t></w:r></w:p>)",
                 Operation::replace_all, "1\n2", "X",
                 R"(<w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:t xml:space="preserve">aX</w:t></w:r>)"
                 R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">b</w:t></w:r></w:p>)",
                 "aXb", 1},
        CellEdit{"key_over_three_paragraphs_keeps_the_first_ones_properties",
                 R"(<w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:t>a1</w:t></w:r></w:p>)"
                 R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>2</w:t></w:r></w:p>)"
                 R"(<w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>3b</w:t></w:r></w:p>)",
                 Operation::replace_all, "1\n2\n3", "X",
                 R"(<w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:t xml:space="preserve">aX</w:t></w:r>)"
                 R"(<w:r/><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">b</w:t></w:r></w:p>)",
                 "aXb", 1},
        CellEdit{"key_across_a_nested_table_joins_below_it",
                 R"(<w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:t>a1</w:t></w:r></w:p>)"
                 R"(<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)"
                 R"(<w:p><w:r><w:t>2b</w:t></w:r></w:p>)",
                 Operation::replace_all, "1\n2", "X",
                 R"(<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)"
                 R"(<w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:t xml:space="preserve">aX</w:t></w:r>)"
                 R"(<w:r><w:t xml:space="preserve">b</w:t></w:r></w:p>)",
                 "aXb", 1},
        CellEdit{"key_starting_with_the_paragraph_break",
                 R"(<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>)", Operation::replace_all,
                 "\nb", "X", R"(<w:p><w:r><w:t xml:space="preserve">aX</w:t></w:r><w:r/></w:p>)", "aX", 1},
        CellEdit{"key_starting_in_an_empty_paragraph",
                 R"(<w:p><w:pPr><w:rPr><w:b/><w:ins w:id="1" w:author="x"/></w:rPr></w:pPr></w:p>)"
                 R"(<w:p><w:r><w:t>b</w:t></w:r></w:p>)",
                 Operation::replace_all, "\nb", "X",
                 R"(<w:p><w:pPr><w:rPr><w:b/><w:ins w:id="1" w:author="x"/></w:rPr></w:pPr>)"
                 R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">X</w:t></w:r><w:r/></w:p>)",
                 "X", 1},
        CellEdit{"line_feed_in_value_becomes_break", R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>k</w:t></w:r></w:p>)",
                 Operation::replace_all, "k", "1\n2",
                 R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">1</w:t><w:br/>)"
                 R"(<w:t xml:space="preserve">2</w:t></w:r></w:p>)",
                 "1\n2", 1},
        CellEdit{
            "nested_table_and_picture_stay",
            R"(<w:p><w:r><w:t>k</w:t><w:drawing><wp:inline/></w:drawing></w:r></w:p>)"
            R"(<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:p><w:r><w:t>k</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>)",
            Operation::replace_all, "k", "v",
            R"(<w:p><w:r><w:t xml:space="preserve">v</w:t><w:drawing><wp:inline/></w:drawing></w:r></w:p>)"
            R"(<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:p><w:r><w:t>k</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>)",
            "v\n", 1},
        CellEdit{
            "set_text_keeps_common_beginning_and_end",
            R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Hello </w:t></w:r>)"
            R"(<w:r><w:rPr><w:i/></w:rPr><w:t>World</w:t></w:r><w:r><w:t>!</w:t></w:r></w:p>)",
            Operation::set_text, "Hello Earth!", "",
            R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Hello </w:t></w:r>)"
            R"(<w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">Earth</w:t></w:r><w:r><w:t>!</w:t></w:r></w:p>)",
            "Hello Earth!", 0},
        CellEdit{"set_text_on_empty_cell_takes_paragraph_mark_formatting",
                 R"(<w:tcPr/><w:p><w:pPr><w:jc w:val="center"/><w:rPr><w:sz w:val="28"/></w:rPr></w:pPr></w:p>)",
                 Operation::set_text, "新", "",
                 R"(<w:tcPr/><w:p><w:pPr><w:jc w:val="center"/><w:rPr><w:sz w:val="28"/></w:rPr></w:pPr>)"
                 R"(<w:r><w:rPr><w:sz w:val="28"/></w:rPr><w:t xml:space="preserve">新</w:t></w:r></w:p>)",
                 "新", 0},
        CellEdit{"set_text_shorter_removes_paragraph",
                 R"(<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>)", Operation::set_text, "a",
                 "", R"(<w:p><w:r><w:t>a</w:t></w:r><w:r/></w:p>)", "a", 0},
        CellEdit{
            "set_text_inserts_after_previous_character",
            R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>ab</w:t></w:r><w:r><w:t>cd</w:t></w:r></w:p>)", Operation::set_text,
            "abXcd", "",
            R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">abX</w:t></w:r><w:r><w:t>cd</w:t></w:r></w:p>)",
            "abXcd", 0},
        CellEdit{
            "set_text_into_second_paragraph_start",
            R"(<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:rPr><w:i/></w:rPr><w:t>b</w:t></w:r></w:p>)",
            Operation::set_text, "a\nXb", "",
            R"(<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">Xb</w:t></w:r></w:p>)",
            "a\nXb", 0},
        CellEdit{
            "set_text_multibyte_difference",
            R"(<w:p><w:r><w:t>价é</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>è</w:t></w:r></w:p>)", Operation::set_text,
            "价èè", "",
            R"(<w:p><w:r><w:t xml:space="preserve">价è</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>è</w:t></w:r></w:p>)",
            "价èè", 0},
        CellEdit{"absent_key_leaves_cell_untouched", R"(<w:p><w:r><w:t>abc</w:t></w:r></w:p>)", Operation::replace_all,
                 "x", "y", R"(<w:p><w:r><w:t>abc</w:t></w:r></w:p>)", "abc", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane
