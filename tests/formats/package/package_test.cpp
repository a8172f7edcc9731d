// The package layer read by both formats: where the main part is found, how entry names are
// taken, and that large parts stream in bounded pieces.
#include "formats/package/package.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/docx/document.h"
#include "formats/errors.h"
#include "formats/package/relationships.h"
#include "formats/xlsx/workbook.h"
#include "support/docx_fixture.h"
#include "support/xlsx_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::PackageParts;

// Changes the entry names in its own copy of the parts and leaves the contents alone. Targets
// written inside the relationship parts keep their "/", so the reader has to match the two forms.
PackageParts with_backslashes(PackageParts parts)
{
    for (auto& [name, content] : parts) {
        std::replace(name.begin(), name.end(), '/', '\\');
    }
    return parts;
}

// Opens the workbook afresh and copies the text into a string while the table is still alive. Row
// 0 is the sheet's first row.
std::string first_cell(const std::string& path, const std::string& sheet)
{
    const auto table = XlsxWorkbook::open(path).sheet(sheet);
    return std::string(table.row(0).at(0).text);
}

TEST(Package, EntryNamesWithBackslashesAreRead)
{
    testing::TempDir dir;
    // The cell has type "s" and value 0, which refers to the first shared string. Reading it needs
    // the workbook, the sheet and the shared strings all to be found under names with backslashes.
    testing::write_binary_file(
        dir.path() / "t.xlsx",
        testing::make_zip(with_backslashes(testing::workbook_parts(
            {{"替换信息", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"}}, "<si><t>oo名称oo</t></si>"))));
    EXPECT_EQ(first_cell(dir.file("t.xlsx"), "替换信息"), "oo名称oo");

    const auto docx =
        testing::make_zip(with_backslashes(testing::docx_parts("<w:p><w:r><w:t>甲方：oo名称oo</w:t></w:r></w:p>")));
    auto document = DocxDocument::from_bytes(docx, "t.docx");
    EXPECT_EQ(document.body_paragraphs().at(0).text(), "甲方：oo名称oo");
    // Saved copies name their entries the standard way.
    const auto names = testing::zip_entry_names(document.to_bytes());
    // Looked up with "/", although the entry was read as "word\document.xml".
    EXPECT_NE(std::find(names.begin(), names.end(), "word/document.xml"), names.end());
}

TEST(Package, WorkbookFoundThroughThePackageRelationships)
{
    PackageParts parts = testing::workbook_parts(
        {{"替换信息", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>moved</t></is></c></row>"}});
    for (auto& [name, content] : parts) {
        // The folder is renamed first, since the comparisons below expect the new prefix:
        // "xl/workbook.xml" becomes "data/workbook.xml" and then "data/book.xml". The
        // relationships part has to follow its source part's new name, or it would no longer
        // belong to it.
        if (name.starts_with("xl/")) {
            name = "data/" + name.substr(3);
        }
        if (name == "data/workbook.xml") {
            name = "data/book.xml";
        } else if (name == "data/_rels/workbook.xml.rels") {
            name = "data/_rels/book.xml.rels";
        } else if (name == "_rels/.rels") {
            // The fixture must contain this target: if find() gave npos, replace() would throw.
            // The new target starts with "/", so it is taken from the package's root.
            const auto at = content.find("xl/workbook.xml");
            content.replace(at, std::string_view("xl/workbook.xml").size(), "/data/book.xml");
        }
    }
    testing::TempDir dir;
    testing::write_binary_file(dir.path() / "t.xlsx", testing::make_zip(parts));
    EXPECT_EQ(first_cell(dir.file("t.xlsx"), "替换信息"), "moved");
}

TEST(Package, LargeSheetStreamsInPiecesAndReadsWhole)
{
    std::string rows;
    std::string strings;
    constexpr int kRows = 40000;
    for (int row = 1; row <= kRows; ++row) {
        const std::string number = std::to_string(row);
        // Shared strings count from 0 and rows from 1, so row 1 refers to string 0. The second
        // cell holds its text inline, with outer spaces and escaped characters that must survive
        // the borders between pieces.
        rows += "<row r=\"" + number + "\"><c r=\"A" + number + "\" t=\"s\"><v>" + std::to_string(row - 1) +
            "</v></c><c r=\"B" + number + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> 值 " + number +
            " &amp; &lt;x&gt; </t></is></c></row>";
        strings += "<si><t>键" + number + "</t></si>";
    }
    const auto bytes = testing::make_zip(testing::workbook_parts({{"S", rows}}, strings));
    testing::TempDir dir;
    testing::write_binary_file(dir.path() / "big.xlsx", bytes);

    const auto package = Package::from_bytes(bytes, "big.xlsx", texts::PackageType::Workbook);
    std::size_t chunks = 0;
    std::size_t largest = 0;
    std::size_t total = 0;
    package.stream("xl/worksheets/sheet1.xml", [&](std::string_view chunk) {
        ++chunks;
        largest = std::max(largest, chunk.size());
        total += chunk.size();
    });
    // More than 4 MiB in pieces of at most 64 KiB means at least 65 pieces, so the sheet cannot
    // have come in one go.
    EXPECT_GT(total, std::size_t{4} << 20);
    EXPECT_LE(largest, std::size_t{64} << 10);
    // The total divided by the largest piece, rounded up: every piece but the last is full. With
    // pieces of 65536, a total of 150000 would give (150000 + 65535) / 65536 = 3.
    EXPECT_EQ(chunks, (total + largest - 1) / largest);

    const auto sheet = XlsxWorkbook::open(dir.file("big.xlsx")).sheet("S");
    ASSERT_EQ(sheet.height(), std::size_t{kRows});
    // The first and last rows and two between them; row n is at index n - 1.
    for (const int row : {1, 777, 20000, kRows}) {
        const auto cells = sheet.row(static_cast<std::size_t>(row - 1));
        EXPECT_EQ(cells.at(0).text, "键" + std::to_string(row));
        EXPECT_EQ(cells.at(1).text, " 值 " + std::to_string(row) + " & <x> ");
    }
}

TEST(Package, MainPartOfBothFormats)
{
    const auto docx =
        Package::from_bytes(testing::make_zip(testing::docx_parts("")), "t.docx", texts::PackageType::Document);
    // The part is named without a leading "/", in the form that stream() takes above.
    EXPECT_EQ(main_part_of(docx), "word/document.xml");
    const auto xlsx = Package::from_bytes(testing::make_zip(testing::workbook_parts({{"S", ""}})), "t.xlsx",
                                          texts::PackageType::Workbook);
    EXPECT_EQ(main_part_of(xlsx), "xl/workbook.xml");
}

}  // namespace
}  // namespace quorvane
