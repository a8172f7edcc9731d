/*
 * Feeds damaged or absent workbooks to the reader and checks how it fails. A small valid package
 * is built as a list of parts, altered in a copy, zipped, written to a temporary directory and
 * opened again. The table of named damages checks both the error type and that the message names
 * the file and the part. The sweeps over cut or flipped bytes check only that the reader throws
 * one of its own error types or, for flips, reads the file.
 */
#include "formats/xlsx/workbook.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#include "formats/errors.h"
#include "support/table_fixture.h"
#include "support/xlsx_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::PackageParts;

constexpr const char* kSheetXml = "xl/worksheets/sheet1.xml";

// The baseline for the damages. A1 points to entry 0 of the shared strings, which has just one
// entry, so losing that table or asking for index 1 must be noticed. The other cells are a plain
// number and an inline string.
PackageParts valid_parts()
{
    return testing::workbook_parts({{"Sheet1",
                                     "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>300</v></c></row>"
                                     "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>x</t></is></c></row>"}},
                                   "<si><t>key</t></si>");
}

// Works on its own copy, so the caller's parts stay intact. A name that matches no part removes
// nothing, and the test then reports that no failure came.
PackageParts without_part(PackageParts parts, std::string_view name)
{
    std::erase_if(parts, [&](const auto& part) { return part.first == name; });
    return parts;
}

PackageParts with_part(PackageParts parts, std::string_view name, std::string content)
{
    // The helper returns a reference into the copied list, so assigning to it replaces that part's
    // content in place.
    testing::part_named(parts, name) = std::move(content);
    return parts;
}

PackageParts with_sheet_rows(std::string rows_xml)
{
    return with_part(valid_parts(), kSheetXml, testing::worksheet_xml(rows_xml));
}

// The message of the `Failure` that `action` throws; a test failure when it throws none.
template <typename Failure> std::string failure_message(const std::function<void()>& action)
{
    // Only `Failure` and types derived from it are caught. An exception of another type passes
    // through and fails the test, so the template argument is itself a check.
    try {
        action();
    } catch (const Failure& error) {
        return error.what();
    }
    ADD_FAILURE() << "no failure";
    // The empty text also fails the callers' searches for a path or name.
    return {};
}

struct DamageCase {
    const char* name;
    // A function rather than finished parts, so a package is built when its test runs, not when
    // the cases are registered.
    std::function<PackageParts()> parts;
    const char* part_in_message;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedWorkbookTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedWorkbookTest, FailsNamingTheFileAndThePart)
{
    testing::TempDir dir;
    // A name outside ASCII checks that the message repeats the path in the same UTF-8 bytes the
    // caller passed.
    const std::string path = dir.file("表.xlsx");
    testing::write_binary_file(dir.path() / testing::utf8_path("表.xlsx"), testing::make_zip(GetParam().parts()));
    // Opening and reading the sheet share one action, so a case passes whichever of the two steps
    // detects the damage.
    const std::string message = failure_message<DamagedPackageError>([&] { XlsxWorkbook::open(path).sheet("Sheet1"); });
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().part_in_message), std::string::npos) << message;
}

// Each case breaks one thing in the valid package. "12abc" must not be read as 12 with the rest
// dropped, and index 1 is one past the only shared string. In the unclosed case the sheetData
// element is still open when the worksheet ends.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedWorkbookTest,
    ::testing::Values(
        DamageCase{"missing_workbook", [] { return without_part(valid_parts(), "xl/workbook.xml"); },
                   "xl/workbook.xml"},
        DamageCase{"missing_relationships", [] { return without_part(valid_parts(), "xl/_rels/workbook.xml.rels"); },
                   "xl/_rels/workbook.xml.rels"},
        DamageCase{"missing_sheet_part", [] { return without_part(valid_parts(), kSheetXml); }, kSheetXml},
        DamageCase{"missing_shared_strings", [] { return without_part(valid_parts(), "xl/sharedStrings.xml"); },
                   "xl/sharedStrings.xml"},
        DamageCase{"workbook_not_xml", [] { return with_part(valid_parts(), "xl/workbook.xml", "<workbook><sheets>"); },
                   "xl/workbook.xml"},
        DamageCase{"sheet_tags_mismatched",
                   [] { return with_sheet_rows("<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>"); }, kSheetXml},
        DamageCase{"sheet_data_unclosed",
                   [] { return with_part(valid_parts(), kSheetXml, "<worksheet><sheetData><row/></worksheet>"); },
                   kSheetXml},
        DamageCase{"sheet_with_document_type",
                   [] {
                       // The declared entity is never used in the sheet, so the document type
                       // alone must cause the refusal.
                       return with_part(valid_parts(), kSheetXml,
                                        "<!DOCTYPE worksheet [<!ENTITY big \"boom\">]>" + testing::worksheet_xml(""));
                   },
                   kSheetXml},
        DamageCase{"shared_index_out_of_range",
                   [] { return with_sheet_rows("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>"); }, kSheetXml},
        DamageCase{"number_not_a_number",
                   [] { return with_sheet_rows("<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>"); }, kSheetXml},
        DamageCase{"bad_cell_reference", [] { return with_sheet_rows("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"); },
                   kSheetXml},
        DamageCase{"unknown_cell_type",
                   [] { return with_sheet_rows("<row r=\"1\"><c r=\"A1\" t=\"q\"><v>1</v></c></row>"); }, kSheetXml}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XlsxWorkbookFailure, NoFileOrNoZipPackageNamesTheFile)
{
    testing::TempDir dir;
    const std::string missing = dir.file("missing.xlsx");
    EXPECT_NE(failure_message<FileNotFoundError>([&] { XlsxWorkbook::open(missing); }).find(missing),
              std::string::npos);

    const std::string text_file = dir.file("table.xlsx");
    // Plain comma-separated text under an .xlsx name: the content decides, not the extension, and
    // the error type differs from that of a missing file.
    testing::write_binary_file(dir.path() / "table.xlsx", "name,amount\n李四,300\n");
    EXPECT_NE(failure_message<NotAPackageError>([&] { XlsxWorkbook::open(text_file); }).find(text_file),
              std::string::npos);
}

TEST(XlsxWorkbookFailure, NoSheetOfThatNameQuotesTheName)
{
    testing::TempDir dir;
    const std::string path = dir.file("table.xlsx");
    testing::write_binary_file(dir.path() / "table.xlsx", testing::make_zip(valid_parts()));
    // The package is valid here, so the absent sheet is the only reason to fail.
    const std::string message =
        failure_message<SheetNotFoundError>([&] { XlsxWorkbook::open(path).sheet("替换信息"); });
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find("\"替换信息\""), std::string::npos) << message;
}

enum class Outcome { Read, Failed };

// Reads `bytes` as a workbook. Anything thrown that is not one of the reader's typed errors
// escapes and fails the test.
Outcome read_outcome(const testing::TempDir& dir, const std::string& bytes)
{
    // Each call overwrites the same file, so a sweep of many variants leaves one file behind.
    testing::write_binary_file(dir.path() / "cut.xlsx", bytes);
    try {
        XlsxWorkbook::open(dir.file("cut.xlsx")).sheet("Sheet1");
    } catch (const Error&) {
        return Outcome::Failed;
    }
    return Outcome::Read;
}

bool fails_cleanly(const testing::TempDir& dir, const std::string& bytes)
{
    return read_outcome(dir, bytes) == Outcome::Failed;
}

TEST(XlsxWorkbookFailure, EveryCutOfAWrittenWorkbookFailsCleanly)
{
    // The cuts are made on the bytes of the finished zip. A zip keeps its central directory at the
    // end, so even a short cut damages it.
    testing::TempDir dir;
    testing::write_table(
        dir.file("whole.xlsx"), "Sheet1",
        {{std::string("oo名称oo"), std::string("oo金额oo")}, {std::string("李四"), 300.0}, {std::string("王五"), 0.5}});
    const std::string whole = testing::read_binary_file(dir.path() / "whole.xlsx");
    // Without this check, a file that could not be read even when whole would make every cut below
    // pass for the wrong reason.
    ASSERT_NO_THROW(XlsxWorkbook::open(dir.file("whole.xlsx")).sheet("Sheet1"));
    // Sizes run 0, 7, 14 and so on, starting with the empty file and staying below the full size.
    // The step of 7 keeps the number of files down.
    for (std::size_t size = 0; size < whole.size(); size += 7) {
        EXPECT_TRUE(fails_cleanly(dir, whole.substr(0, size))) << "cut at " << size;
    }
}

TEST(XlsxWorkbookFailure, EveryCutOfASheetOrStringTableFailsCleanly)
{
    testing::TempDir dir;
    PackageParts parts = valid_parts();
    for (const std::string part : {kSheetXml, "xl/sharedStrings.xml", "xl/workbook.xml"}) {
        const std::string xml = testing::part_named(parts, part);
        for (std::size_t size = 0; size < xml.size(); ++size) {
            // The zip is rebuilt around the shortened part and is valid in itself, so the failure
            // has to come from the cut XML. `with_part` takes a copy, which leaves `parts` whole
            // for the next size.
            EXPECT_TRUE(fails_cleanly(dir, testing::make_zip(with_part(parts, part, xml.substr(0, size)))))
                << part << " cut at " << size;
        }
    }
}

TEST(XlsxWorkbookFailure, FlippedBytesReadOrFailCleanly)
{
    testing::TempDir dir;
    std::string rows;
    for (int row = 1; row <= 200; ++row) {
        rows += "<row><c t=\"inlineStr\"><is><t>text " + std::to_string(row) + "</t></is></c></row>";
    }
    const std::string whole = testing::make_zip(with_sheet_rows(rows));
    std::size_t failed = 0;
    for (std::size_t at = 0; at < whole.size(); at += 5) {
        std::string bytes = whole;
        // XOR with a non-zero value changes the byte whatever it held, so no round tests the
        // undamaged file.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        // A single flip may end either way. An exception outside the reader's own types escapes
        // from `read_outcome` and fails the test.
        failed += read_outcome(dir, bytes) == Outcome::Failed ? 1 : 0;
    }
    // Most flips land in compressed data, which the checksum catches.
    EXPECT_GT(failed, whole.size() / 5 / 2);
}

}  // namespace
}  // namespace quorvane
