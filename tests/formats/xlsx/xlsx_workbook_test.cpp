/*
 * Writes small hand-made packages to disk, reads them back through the workbook reader and
 * compares the cells. Most tests turn a sheet into a grid of short strings, one per cell, in which
 * kind, value and position can be compared at once. Others look at sheet size, used cells, sheet
 * names or the callbacks that deliver cells one by one. Several tests read the same content in two
 * stored forms and require equal grids.
 */
#include "formats/xlsx/workbook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/errors.h"
#include "formats/xlsx/cell_reference.h"
#include "formats/xlsx/shared_strings.h"
#include "support/utf16.h"
#include "support/xlsx_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::PackageParts;
using testing::RawSheet;
using Grid = std::vector<std::vector<std::string>>;

// A cell as kind and value: "T:text", "N:42", "B:1", "E:#N/A", or "" when empty.
std::string described(const CellValue& cell)
{
    // No default branch: an empty cell leaves the switch and reaches the empty string at the end.
    switch (cell.kind) {
    case CellKind::Empty:
        break;
    case CellKind::Text:
        return "T:" + std::string(cell.text);
    case CellKind::Error:
        return "E:" + std::string(cell.text);
    case CellKind::Number:
        // std::to_string prints a double with six decimals, so 7 appears as "N:7.000000" and
        // smaller differences do not show.
        return "N:" + std::to_string(cell.number);
    case CellKind::Boolean:
        // Booleans arrive in the number field as 0 or 1.
        return "B:" + std::to_string(static_cast<int>(cell.number));
    }
    return {};
}

// Rows have the full width of the sheet, so gaps and short rows show up as empty strings in the
// expected grids.
Grid grid_of(const XlsxSheet& sheet)
{
    Grid grid;
    for (std::size_t row = 0; row < sheet.height(); ++row) {
        std::vector<std::string> texts;
        for (const CellValue& cell : sheet.row(row)) {
            texts.push_back(described(cell));
        }
        grid.push_back(std::move(texts));
    }
    return grid;
}

class XlsxWorkbookTest : public ::testing::Test {
protected:
    // Calls within one test overwrite the same file. The tests here are done with one workbook
    // before they open the next.
    XlsxWorkbook open(const PackageParts& parts)
    {
        const std::string path = dir_.file("table.xlsx");
        testing::write_binary_file(dir_.path() / "table.xlsx", testing::make_zip(parts));
        return XlsxWorkbook::open(path);
    }

    // Takes only the XML of the rows and of the shared string items; the fixture wraps both into a
    // full package with one sheet named "Sheet1".
    Grid read(std::string_view rows_xml, std::string_view shared_items_xml = {})
    {
        return grid_of(
            open(testing::workbook_parts({{"Sheet1", std::string(rows_xml)}}, shared_items_xml)).sheet("Sheet1"));
    }

    testing::TempDir dir_;
};

TEST_F(XlsxWorkbookTest, ReadsSharedInlineAndRichStringsWithoutPhoneticGuides)
{
    // Rich text is the joined text of its runs: "ri" and "ch" give "rich", "in" and "line rich"
    // give "inline rich". Text inside rPh is a reading aid and must not be added, for shared and
    // inline strings alike.
    const Grid grid = read("<row r=\"1\">"
                           "<c r=\"A1\" t=\"s\"><v>0</v></c>"
                           "<c r=\"B1\" t=\"s\"><v>1</v></c>"
                           "<c r=\"C1\" t=\"s\"><v>2</v></c>"
                           "<c r=\"D1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
                           "<c r=\"E1\" t=\"inlineStr\"><is><r><t>in</t></r><r><rPr><b/></rPr><t>line rich</t></r>"
                           "<rPh sb=\"0\" eb=\"1\"><t>ルビ</t></rPh></is></c>"
                           "</row>",
                           "<si><t>plain</t></si>"
                           "<si><r><t>ri</t></r><r><rPr><i/></rPr><t>ch</t></r></si>"
                           "<si><t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh><phoneticPr fontId=\"1\"/></si>");
    EXPECT_EQ(grid, (Grid{{"T:plain", "T:rich", "T:漢字", "T:inline", "T:inline rich"}}));
}

TEST_F(XlsxWorkbookTest, ReadsStoredFormulaResultsBooleansAndErrors)
{
    // Formulas are not calculated; the stored result counts. C1 has a formula but no stored value,
    // so it reads as empty, while D1 keeps the stored error text.
    const Grid grid = read("<row r=\"1\">"
                           "<c r=\"A1\" t=\"str\"><f>B9&amp;\"x\"</f><v>joined</v></c>"
                           "<c r=\"B1\"><f>1+1</f><v>2</v></c>"
                           "<c r=\"C1\"><f>SUM(Z1:Z9)</f></c>"
                           "<c r=\"D1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                           "<c r=\"E1\" t=\"b\"><v>1</v></c>"
                           "<c r=\"F1\" t=\"b\"><v>0</v></c>"
                           "<c r=\"G1\" t=\"e\"><v>#N/A</v></c>"
                           "<c r=\"H1\" t=\"n\"><v>-1.5E+3</v></c>"
                           "</row>");
    EXPECT_EQ(grid, (Grid{{"T:joined", "N:2.000000", "", "E:#DIV/0!", "B:1", "B:0", "E:#N/A", "N:-1500.000000"}}));
}

TEST_F(XlsxWorkbookTest, PlacesCellsAndRowsWithoutReferencesAfterTheirPredecessors)
{
    // The row without a number follows the row before it in the file, which is row 1, so it
    // becomes row 2 although row 3 was stored first. Cells work likewise: after E1 the next one
    // without a reference is F1.
    const Grid grid =
        read("<row r=\"3\"><c r=\"B3\"><v>32</v></c></row>"
             "<row r=\"1\"><c><v>11</v></c><c><v>12</v></c><c r=\"E1\"><v>15</v></c><c><v>16</v></c></row>"
             "<row><c t=\"inlineStr\"><is><t>second</t></is></c></row>");
    EXPECT_EQ(grid,
              (Grid{{"N:11.000000", "N:12.000000", "", "", "N:15.000000", "N:16.000000"},
                    {"T:second", "", "", "", "", ""},
                    {"", "N:32.000000", "", "", "", ""}}));
}

TEST_F(XlsxWorkbookTest, UsedCellsLeaveOutTheEmptyOnes)
{
    // The workbook is a temporary that is gone after this statement, so the sheet must stay usable
    // without it.
    const XlsxSheet sheet = open(testing::workbook_parts({{"Sheet1",
                                                           "<row r=\"1\"><c r=\"B1\"><v>2</v></c><c r=\"C1\" s=\"1\"/>"
                                                           "<c r=\"XFD1\" t=\"b\"><v>1</v></c></row>"
                                                           "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"}}))
                                .sheet("Sheet1");
    // XFD is column index 16383, so one value there makes the sheet 16384 wide. Only two cells of
    // that row are used, though: C1 carries just a style and is left out.
    ASSERT_EQ(sheet.width(), 16384u);
    const auto used = sheet.used_cells(0);
    ASSERT_EQ(used.size(), 2u);
    EXPECT_EQ(used[0].column, 1u);
    EXPECT_EQ(used[0].value.number, 2);
    EXPECT_EQ(used[1].column, 16383u);
    EXPECT_EQ(used[1].value.kind, CellKind::Boolean);
    EXPECT_EQ(sheet.used_cells(1).size(), 1u);
}

TEST_F(XlsxWorkbookTest, ReadsCellsOneByOneAsStoredWithTheirSharedIndex)
{
    // Cells are reported in the order they are stored, so row 2 comes before row 1, and a cell
    // given twice is reported twice. This differs from the grid, where rows are sorted and the
    // later value wins.
    const XlsxWorkbook workbook = open(testing::workbook_parts(
        {{"Sheet1",
          "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c><c r=\"C2\" t=\"s\"><v>2</v></c></row>"
          "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>"
          "<c r=\"B1\" s=\"1\"/><c r=\"C1\" t=\"inlineStr\"><is><t></t></is></c>"
          "<c r=\"D1\" t=\"b\"><v>1</v></c><c r=\"E1\" t=\"e\"><v>#N/A</v></c></row>"}},
        "<si><t>a</t></si><si><t>b</t></si><si><t/></si>"));
    // Taken from the first callback and kept, so the shared texts are still at hand when the cell
    // callback compares addresses.
    std::shared_ptr<const std::string> shared_texts;
    std::vector<std::string> cells;
    workbook.read_cells(
        "Sheet1",
        [&](const SharedStrings& strings) {
            // The shared strings must be delivered before the first cell, since the cell callback
            // relies on them.
            EXPECT_TRUE(cells.empty());
            EXPECT_EQ(strings.size(), 3u);
            shared_texts = strings.texts();
        },
        [&](const SheetCell& cell) {
            std::string text = cell_reference_text(cell.position) + " " + described(cell.value);
            if (cell.shared_index != SheetCell::kNotShared) {
                // The texts lie end to end in one string. "a" and "b" make "ab", so index 0 starts
                // at offset 0 and index 1 at offset 1. Index 2 is empty and never gets here.
                text += " #" + std::to_string(cell.shared_index);
                // A shared text is a view into the shared strings, not a copy.
                EXPECT_EQ(cell.value.text.data(), shared_texts->data() + (cell.shared_index == 1 ? 1 : 0));
            }
            cells.push_back(std::move(text));
        });
    // Empty texts and cells of formatting only hold no value.
    EXPECT_EQ(cells, (std::vector<std::string>{"B2 T:b #1", "A1 N:1.000000", "A1 T:x", "D1 B:1", "E1 E:#N/A"}));
}

TEST_F(XlsxWorkbookTest, CellGivenTwiceKeepsTheLaterValue)
{
    // The double cell stands in a row that is stored out of order, so sorting the rows must not
    // change which of its two values comes last.
    const Grid grid = read("<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
                           "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>9</v></c></row>");
    EXPECT_EQ(grid, (Grid{{"N:9.000000"}, {"N:2.000000"}}));
}

TEST_F(XlsxWorkbookTest, GeometryCountsOnlyCellsHoldingAValue)
{
    // Only A1 and C3 hold a value, which gives three rows and three columns. Styled cells such as
    // H1 and Z40, an empty shared string, an empty inline string and an empty formula result do
    // not widen or lengthen the sheet. Row 2 still counts because it lies between used rows.
    const XlsxWorkbook workbook = open(testing::workbook_parts(
        {{"Sheet1",
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"H1\" s=\"3\"/></row>"
          "<row r=\"2\"/>"
          "<row r=\"3\"><c r=\"C3\"><v>7</v></c><c r=\"D3\" t=\"s\"><v>1</v></c>"
          "<c r=\"E3\" t=\"inlineStr\"><is><t></t></is></c><c r=\"F3\" t=\"str\"><f>\"\"</f><v></v></c></row>"
          "<row r=\"40\" ht=\"30\" customHeight=\"1\"><c r=\"Z40\" s=\"2\"/></row>"}},
        "<si><t>head</t></si><si><t/></si>"));
    const XlsxSheet sheet = workbook.sheet("Sheet1");
    EXPECT_EQ(sheet.height(), 3u);
    EXPECT_EQ(sheet.width(), 3u);
    EXPECT_EQ(grid_of(sheet), (Grid{{"T:head", "", ""}, {"", "", ""}, {"", "", "N:7.000000"}}));
}

TEST_F(XlsxWorkbookTest, SheetWithoutCellsHasNoRowsAndNoColumns)
{
    const XlsxSheet sheet = open(testing::workbook_parts({{"Sheet1", ""}})).sheet("Sheet1");
    EXPECT_EQ(sheet.height(), 0u);
    EXPECT_EQ(sheet.width(), 0u);
}

TEST_F(XlsxWorkbookTest, KeepsTextExactlyAndResolvesOnlyXmlEscapes)
{
    // Spaces at the edges stay, even when a text is nothing but one space. The stored \r\n becomes
    // \n through XML's line-end rule, and &#10; gives a line feed as well. Markup inside CDATA is
    // plain text.
    const Grid grid = read("<row r=\"1\">"
                           "<c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">  two  spaces </t></is></c>"
                           "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> </t></is></c>"
                           "<c r=\"C1\" t=\"inlineStr\"><is><t>line&#10;feed\r\nand cr</t></is></c>"
                           "<c r=\"D1\" t=\"inlineStr\"><is><t>&lt;&amp;&gt;&quot;&apos; &#x4E2D;</t></is></c>"
                           "<c r=\"E1\" t=\"inlineStr\"><is><t>a<![CDATA[<b>]]>c</t></is></c>"
                           "</row>");
    EXPECT_EQ(grid, (Grid{{"T:  two  spaces ", "T: ", "T:line\nfeed\nand cr", "T:<&>\"' 中", "T:a<b>c"}}));
}

// A stored value may come in pieces around comments and CDATA sections, numbers with spaces
// around them, and a cell's attributes in any order.
TEST_F(XlsxWorkbookTest, ReadsValuesInPiecesAndAttributesInAnyOrder)
{
    // Comments vanish and the pieces around them join, so "8", a comment and "5" make 85. Spaces,
    // tabs and line breaks around a number are ignored.
    const Grid grid = read("<row r=\"1\">"
                           "<c t=\"str\" s=\"1\" r=\"A1\"><v>a<!-- x -->b<![CDATA[<c>]]></v></c>"
                           "<c r=\"B1\"><v> 7 </v></c>"
                           "<c r=\"C1\"><v>\n8<!-- x -->5\t</v></c>"
                           "<c t=\"b\" r=\"D1\"><v>1</v></c>"
                           "</row>");
    EXPECT_EQ(grid, (Grid{{"T:ab<c>", "N:7.000000", "N:85.000000", "B:1"}}));
}

// Rows as spreadsheet writers store them are read from their text; the same rows with a
// comment in each are read as trees. Both give the same cells, and the same failure.
TEST_F(XlsxWorkbookTest, RowsReadFromTheirTextAndAsTreesAgree)
{
    // Builds 3000 rows that mix cells with and without references. Every seventh row has no number
    // and must be placed by its predecessor. Rows start at 1, so a `bad_row` of 0 spoils none.
    const auto rows_xml = [](bool commented, int bad_row) {
        std::string xml;
        for (int row = 1; row <= 3000; ++row) {
            const std::string n = std::to_string(row);
            xml += row % 7 == 0 ? "<row>" : "<row r=\"" + n + "\" spans=\"1:6\">";
            xml += commented ? "<!-- -->" : "";
            xml += "<c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(row % 3) + "</v></c>";
            xml += row == bad_row ? "<c><v>1x</v></c>" : "<c><v> " + n + ".5</v></c>";
            xml += "<c t=\"b\"><v>" + std::to_string(row % 2) + "</v></c>";
            xml += "<c t=\"str\" s=\"1\"><f>X" + n + "</f><v>s" + n + "</v></c>";
            xml += "<c r=\"F" + n + "\" t=\"e\"><v>#N/A</v></c><c s=\"1\"/><c t=\"str\"><v/></c></row>";
        }
        return xml;
    };
    const std::string shared = "<si><t>甲</t></si><si><t>乙</t></si><si><t>丙</t></si>";
    const Grid plain = read(rows_xml(false, 0), shared);
    ASSERT_EQ(plain.size(), 3000u);
    // Row 7 is the first without a number. 7 % 3 picks shared string 1, 7 % 2 gives true, and
    // column E is empty because the next cell names F directly. The two valueless cells after F
    // add no columns.
    EXPECT_EQ(plain[6], (Grid::value_type{"T:乙", "N:7.500000", "B:1", "T:s7", "", "E:#N/A"}));
    EXPECT_EQ(read(rows_xml(true, 0), shared), plain);

    std::vector<std::string> failures;
    // The bad cell carries no reference of its own, so both ways of reading must work out B2500 by
    // counting and then report it in the same words.
    for (const bool commented : {false, true}) {
        try {
            read(rows_xml(commented, 2500), shared);
            ADD_FAILURE() << "read";
        } catch (const DamagedPackageError& error) {
            failures.push_back(error.what());
        }
    }
    // Both attempts must have failed before the messages are taken by index.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("cell B2500 holds \"1x\", which is no number"), std::string::npos) << failures[0];
    EXPECT_EQ(failures[0], failures[1]);
}

// Formulas stored without their results, of any type, and references in lower case, as some
// writers store them, read the same from the text and as trees: the formulas as empty cells.
TEST_F(XlsxWorkbookTest, UncalculatedFormulasAndLowerCaseReferencesReadTheSameBothWays)
{
    // An empty value makes an empty cell whatever the type says: even the shared, boolean and
    // error types must not treat it as a bad index or number.
    const auto rows_xml = [](bool commented) {
        const std::string comment = commented ? "<!-- -->" : "";
        return "<row r=\"1\">" + comment +
            "<c r=\"a1\"><v>1</v></c><c r=\"b1\"><f>A1*2</f><v></v></c>"
            "<c r=\"c1\" t=\"str\"><f>A1</f><v/></c><c r=\"d1\" t=\"b\"><f>A1=1</f><v/></c>"
            "<c r=\"e1\" t=\"s\"><v></v></c><c r=\"f1\" t=\"e\"><f>1/0</f><v/></c>"
            "<c r=\"g1\" t=\"d\"><v></v></c><c r=\"h1\"><v/></c></row>"
            "<row r=\"2\">" +
            comment + "<c r=\"b2\" t=\"s\"><v>0</v></c><c r=\"C2\"><v>3</v></c></row>";
    };
    const Grid plain = read(rows_xml(false), "<si><t>甲</t></si>");
    // Row 1 reaches to column H in the file, yet the width is 3, because C2 is the last cell with
    // a value.
    EXPECT_EQ(plain, (Grid{{"N:1.000000", "", ""}, {"", "T:甲", "N:3.000000"}}));
    EXPECT_EQ(read(rows_xml(true), "<si><t>甲</t></si>"), plain);
}

// A sheet and a string table stored as UTF-16 read as their UTF-8 twins, across batches.
TEST_F(XlsxWorkbookTest, ReadsUtf16PartsAsTheirUtf8Twins)
{
    // The text 😀 needs a surrogate pair in UTF-16, so the conversion has to handle more than
    // single code units.
    std::string rows;
    for (int row = 1; row <= 4000; ++row) {
        const std::string n = std::to_string(row);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(row % 2) + "</v></c><c r=\"B" +
            n + "\" t=\"str\"><v>李" + n + "</v></c></row>";
    }
    PackageParts parts = testing::workbook_parts({{"Sheet1", rows}}, "<si><t>甲😀</t></si><si><t>乙</t></si>");
    const Grid utf8 = grid_of(open(parts).sheet("Sheet1"));
    ASSERT_EQ(utf8.size(), 4000u);
    // Row 4000 is even and so takes shared string 0.
    EXPECT_EQ(utf8[3999], (Grid::value_type{"T:甲😀", "T:李4000"}));
    for (const char* name : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}) {
        std::string& part = testing::part_named(parts, name);
        const std::string declared = "encoding=\"UTF-8\"";
        // The declaration is changed while the part is still UTF-8, since the search would not
        // find it in the converted bytes. If the fixture declared no such encoding, replace would
        // throw.
        part.replace(part.find(declared), declared.size(), "encoding=\"UTF-16\"");
        part = testing::utf16_with_bom(part, true);
    }
    EXPECT_EQ(grid_of(open(parts).sheet("Sheet1")), utf8);
}

TEST_F(XlsxWorkbookTest, ReadsPrefixedElementsAfterAByteOrderMark)
{
    // The part starts with the three bytes of a UTF-8 byte order mark, and its elements carry the
    // prefix x. Both must be accepted, and B1 still leaves column A empty.
    PackageParts parts = testing::workbook_parts({{"Sheet1", ""}});
    testing::part_named(parts, "xl/worksheets/sheet1.xml") =
        "\xEF\xBB\xBF<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:sheetData><x:row r=\"1\"><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>p</x:t></x:is></x:c>"
        "</x:row></x:sheetData></x:worksheet>";
    EXPECT_EQ(grid_of(open(parts).sheet("Sheet1")), (Grid{{"", "T:p"}}));
}

TEST_F(XlsxWorkbookTest, FindsTheSheetByItsExactName)
{
    // The first name differs from the second only by a trailing space. A reader that trimmed names
    // would find the first sheet and return 1 instead of 2.
    PackageParts parts = testing::workbook_parts({{"替换信息 ", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                                  {"替换信息", "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"},
                                                  {"A&amp;B", "<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>"}});
    // Targets may also be absolute, from the package root.
    std::string& relationships = testing::part_named(parts, "xl/_rels/workbook.xml.rels");
    // Changes the target of the second sheet, which is looked up below, so the value 2 also proves
    // that an absolute target is resolved.
    relationships.replace(relationships.find("Target=\"worksheets/sheet2.xml\""),
                          std::string_view("Target=\"worksheets/sheet2.xml\"").size(),
                          "Target=\"/xl/worksheets/sheet2.xml\"");
    const XlsxWorkbook workbook = open(parts);
    EXPECT_EQ(workbook.sheet_names(), (std::vector<std::string>{"替换信息 ", "替换信息", "A&B"}));
    EXPECT_EQ(grid_of(workbook.sheet("替换信息")), (Grid{{"N:2.000000"}}));
    EXPECT_EQ(grid_of(workbook.sheet("A&B")), (Grid{{"N:3.000000"}}));
    // Neither a prefix of a name nor a name in other letter case is a match.
    EXPECT_THROW(workbook.sheet("替换信"), SheetNotFoundError);
    EXPECT_THROW(workbook.sheet("a&b"), SheetNotFoundError);
}

// Large parts are parsed a batch at a time; values must come through every batch boundary.
TEST_F(XlsxWorkbookTest, ReadsLargeSheetsAndStringTablesAcrossBatches)
{
    constexpr int kRows = 40000;
    std::string rows;
    std::string items;
    for (int row = 1; row <= kRows; ++row) {
        const std::string number = std::to_string(row);
        // Shared index row - 1 pairs each row with its own string, so a string lost or doubled at
        // a batch boundary shifts the texts of the rows after it.
        rows += "<row r=\"" + number + "\"><c r=\"A" + number + "\" t=\"s\"><v>" + std::to_string(row - 1) +
            "</v></c><c r=\"B" + number + "\" t=\"inlineStr\"><is><t>inline " + number + "</t></is></c><c r=\"C" +
            number + "\"><v>" + number + "</v></c></row>\n";
        items += "<si><t>shared " + number + "</t></si>\n";
    }
    // Guards the purpose of the test: the rows must exceed 2 MiB and the string items 1 MiB, or
    // the parts might be too small to need several batches.
    ASSERT_GT(rows.size(), 2u << 20);
    ASSERT_GT(items.size(), 1u << 20);
    const XlsxSheet sheet = open(testing::workbook_parts({{"Sheet1", rows}}, items)).sheet("Sheet1");
    ASSERT_EQ(sheet.height(), static_cast<std::size_t>(kRows));
    ASSERT_EQ(sheet.width(), 3u);
    // Asserts rather than expects, so one shifted value ends the test instead of printing a
    // failure for thousands of rows.
    for (int row = 1; row <= kRows; ++row) {
        const auto values = sheet.row(static_cast<std::size_t>(row - 1));
        const std::string number = std::to_string(row);
        ASSERT_EQ(values[0].text, "shared " + number);
        ASSERT_EQ(values[1].text, "inline " + number);
        ASSERT_EQ(values[2].number, row);
    }
}

}  // namespace
}  // namespace quorvane
