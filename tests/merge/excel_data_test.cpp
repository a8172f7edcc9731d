/*
 * Checks how getExcelData turns a sheet into records, one per row below the header, with the texts
 * of row 1 as keys. Workbooks are made by the table fixture for plain values, by libxlsxwriter for
 * formats, dates and formulas, and from raw row XML where the stored form itself matters. Most
 * results are flattened to ordered pairs and compared whole, so order and number count as much as
 * the texts. The failure tests fix the error type, what the message names and, where a sheet has
 * several faults, which one is reported.
 */
#include "merge/excel_data.h"

#include <gtest/gtest.h>

#include <ostream>
#include <xlsxwriter.h>

#include <functional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "formats/errors.h"
#include "formats/file_system.h"
#include "merge/number_text.h"
#include "merge/table_value.h"
#include "support/table_fixture.h"
#include "support/xlsx_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using testing::TableCell;
using testing::TableRows;

// The sheet asked for in every read here; a test that writes another name does so to make the
// lookup fail.
constexpr const char* kSheet = "替换信息";

// Walks the keys by position rather than by lookup, so a comparison also checks their order and
// would show a key listed twice.
std::vector<Pairs> pairs_of(const ReplaceDictList& records)
{
    std::vector<Pairs> all;
    for (const ReplaceDict& record : records) {
        Pairs pairs;
        for (std::size_t index = 0; index < record.size(); ++index) {
            pairs.emplace_back(record.key(index), record.value(index));
        }
        all.push_back(std::move(pairs));
    }
    return all;
}

class ExcelDataTest : public ::testing::Test {
protected:
    // Writes over the same path each time, so several tables can be read in turn within one test.
    std::vector<Pairs> read_table(const TableRows& rows)
    {
        testing::write_table(path_, kSheet, rows);
        return pairs_of(getExcelData(path_, kSheet));
    }

    // A workbook written by `fill`, which gets the sheet "替换信息" and the workbook.
    std::vector<Pairs> read_written(const std::function<void(lxw_workbook*, lxw_worksheet*)>& fill)
    {
        lxw_workbook* workbook = workbook_new(path_.c_str());
        // The row and column numbers that fill passes to the library start at 0, so row 1 there is
        // row 2 of the sheet.
        fill(workbook, workbook_add_worksheet(workbook, kSheet));
        // Closing is what writes the file, so it has to come before the read.
        EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
        return pairs_of(getExcelData(path_, kSheet));
    }

    // For cells a writer library would not store this way. The row XML must bring its own
    // references and cell types.
    std::vector<Pairs> read_raw(const std::string& rows_xml)
    {
        const auto parts = testing::workbook_parts({{kSheet, rows_xml}});
        testing::write_binary_file(native_path(path_), testing::make_zip(parts));
        return pairs_of(getExcelData(path_, kSheet));
    }

    testing::TempDir dir_;
    // Initialised from dir_, so it must stay declared after it: members are set up in the order of
    // their declaration.
    std::string path_ = dir_.file("替换表.xlsx");
};

// Makes a std::string of a literal, so that in a braced row a text stands clearly apart from a
// double and from {} for an empty cell.
std::string text(const char* value)
{
    return value;
}

TEST_F(ExcelDataTest, NumberAndTextCellsGiveTheirTexts)
{
    // A numeric cell gives its number with a decimal place, 300.0, while the text 300 stays as
    // typed. The stored type decides, not the look of the value.
    EXPECT_EQ(read_table({{text("oo名称oo"), text("oo金额oo")}, {text("李四"), 300.0}}),
              (std::vector<Pairs>{{{"oo名称oo", "李四"}, {"oo金额oo", "300.0"}}}));
    EXPECT_EQ(read_table({{text("oo名称oo"), text("oo金额oo")}, {text("李四"), text("300")}}),
              (std::vector<Pairs>{{{"oo名称oo", "李四"}, {"oo金额oo", "300"}}}));
}

TEST_F(ExcelDataTest, RepeatedHeaderTakesFirstPlaceAndLastValue)
{
    // oo金额oo heads columns 2 and 4: the key keeps its place in column 2 and takes its value from
    // column 4. In the second row that cell is empty, and the blank wins over the 3.0 in column 2.
    EXPECT_EQ(read_table({{text("oo名称oo"), text("oo金额oo"), text("oo落款日期oo"), text("oo金额oo")},
                          {text("张三"), 1.0, text("2024年1月1日"), 2.0},
                          {text("李四"), 3.0, text("2024年2月1日"), {}}}),
              (std::vector<Pairs>{{{"oo名称oo", "张三"}, {"oo金额oo", "2.0"}, {"oo落款日期oo", "2024年1月1日"}},
                                  {{"oo名称oo", "李四"}, {"oo金额oo", ""}, {"oo落款日期oo", "2024年2月1日"}}}));
}

TEST_F(ExcelDataTest, BlankRowsInsideGiveEmptyRecordsAndTrailingOnesNone)
{
    const auto records = read_written([](lxw_workbook* workbook, lxw_worksheet* sheet) {
        lxw_format* bold = workbook_add_format(workbook);
        format_set_bold(bold);
        worksheet_write_string(sheet, 0, 0, "k1", nullptr);
        worksheet_write_string(sheet, 0, 1, "k2", nullptr);
        worksheet_write_string(sheet, 1, 0, "a", nullptr);
        // Holds a format and no value, so the third row is blank; it still gives a record because
        // a value follows in the row below.
        worksheet_write_blank(sheet, 2, 1, bold);
        worksheet_write_string(sheet, 3, 1, "b", nullptr);
        // Formatting below the last value counts for nothing.
        worksheet_write_blank(sheet, 6, 0, bold);
        worksheet_set_row(sheet, 9, 30, bold);
    });
    // Three records for sheet rows 2 to 4; the rows that are only formatted add none.
    EXPECT_EQ(records,
              (std::vector<Pairs>{{{"k1", "a"}, {"k2", ""}}, {{"k1", ""}, {"k2", ""}}, {{"k1", ""}, {"k2", "b"}}}));
}

TEST_F(ExcelDataTest, HeaderOnlyOrEmptySheetGivesNoRecords)
{
    EXPECT_TRUE(read_table({{text("oo名称oo"), text("oo金额oo")}}).empty());
    EXPECT_TRUE(read_table({}).empty());
    // Two rows without cells are the same as no table at all.
    EXPECT_TRUE(read_table({{}, {}}).empty());
}

TEST_F(ExcelDataTest, TextKeepsSpacesAndLineFeeds)
{
    // Spaces at either end and a closing line feed survive, in the key as in the value: nothing is
    // trimmed.
    EXPECT_EQ(read_table({{text(" key "), text("k\n2")}, {text("  two  "), text("line 1\nline 2\n")}}),
              (std::vector<Pairs>{{{" key ", "  two  "}, {"k\n2", "line 1\nline 2\n"}}}));
}

TEST_F(ExcelDataTest, DatesTimesAndFormattedNumbersGiveTheStoredNumber)
{
    const auto records = read_written([](lxw_workbook* workbook, lxw_worksheet* sheet) {
        lxw_format* date = workbook_add_format(workbook);
        format_set_num_format(date, "yyyy-mm-dd");
        lxw_format* percent = workbook_add_format(workbook);
        format_set_num_format(percent, "0 %");
        lxw_format* money = workbook_add_format(workbook);
        format_set_num_format(money, "¥#,##0.00");
        const char* keys[] = {"date", "time", "percent", "money", "phone", "big", "tiny"};
        for (lxw_col_t column = 0; column < 7; ++column) {
            worksheet_write_string(sheet, 0, column, keys[column], nullptr);
        }
        // With the date format this shows as a date, but the cell stores the day number 45292, and
        // that is the text expected.
        lxw_datetime new_year = {2024, 1, 1, 0, 0, 0};
        // Without year, month and day only the time is stored, as a part of a day: noon is 0.5.
        lxw_datetime noon = {0, 0, 0, 12, 0, 0};
        worksheet_write_datetime(sheet, 1, 0, &new_year, date);
        worksheet_write_datetime(sheet, 1, 1, &noon, nullptr);
        // Displayed as a percentage but stored as 0.5; the format has no part in the text.
        worksheet_write_number(sheet, 1, 2, 0.5, percent);
        worksheet_write_number(sheet, 1, 3, 300, money);
        // All eleven digits must come out in full, with the decimal place added.
        worksheet_write_number(sheet, 1, 4, 13812345678, nullptr);
        // Large and tiny numbers switch to exponent form, with at least two exponent digits: 1e+16
        // and 2.5e-07.
        worksheet_write_number(sheet, 1, 5, 1e16, nullptr);
        worksheet_write_number(sheet, 1, 6, 2.5e-7, nullptr);
    });
    EXPECT_EQ(records,
              (std::vector<Pairs>{{{"date", "45292.0"},
                                   {"time", "0.5"},
                                   {"percent", "0.5"},
                                   {"money", "300.0"},
                                   {"phone", "13812345678.0"},
                                   {"big", "1e+16"},
                                   {"tiny", "2.5e-07"}}}));
}

TEST_F(ExcelDataTest, FormulasGiveStoredResultsAndBooleansTheirNames)
{
    const auto records = read_written([](lxw_workbook*, lxw_worksheet* sheet) {
        const char* keys[] = {"sum", "joined", "yes", "no"};
        for (lxw_col_t column = 0; column < 4; ++column) {
            worksheet_write_string(sheet, 0, column, keys[column], nullptr);
        }
        // The last argument is the result stored beside the formula. The reader takes that and
        // calculates nothing; being a number, 2 comes out as 2.0.
        worksheet_write_formula_num(sheet, 1, 0, "=1+1", nullptr, 2);
        worksheet_write_formula_str(sheet, 1, 1, "=\"a\"&\"b\"", nullptr, "ab");
        worksheet_write_boolean(sheet, 1, 2, 1, nullptr);
        worksheet_write_boolean(sheet, 1, 3, 0, nullptr);
    });
    EXPECT_EQ(records, (std::vector<Pairs>{{{"sum", "2.0"}, {"joined", "ab"}, {"yes", "TRUE"}, {"no", "FALSE"}}}));
}

TEST_F(ExcelDataTest, ErrorCellsGiveTheirErrorText)
{
    // Cells of type e carry the error as text in v. B2 has a formula as well, and its stored value
    // is what counts.
    EXPECT_EQ(read_raw("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
                       "<row r=\"2\"><c r=\"A2\" t=\"e\"><v>#N/A</v></c>"
                       "<c r=\"B2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"),
              (std::vector<Pairs>{{{"a", "#N/A"}, {"b", "#DIV/0!"}}}));
}

TEST_F(ExcelDataTest, ColumnsWithoutHeaderAreLeftOutAndNumericHeadersBecomeText)
{
    const auto records = read_written([](lxw_workbook* workbook, lxw_worksheet* sheet) {
        lxw_format* centred = workbook_add_format(workbook);
        format_set_align(centred, LXW_ALIGN_CENTER);
        worksheet_write_string(sheet, 0, 0, "name", nullptr);
        // A numeric header becomes a key in the same form as a numeric value: 2024.0.
        worksheet_write_number(sheet, 0, 2, 2024, nullptr);
        // The text of a merged range belongs to its first cell. Column 4, counted from 0, thus has
        // no header, and v4 is left out just like v1 and v5.
        worksheet_merge_range(sheet, 0, 3, 0, 4, "merged", centred);
        const char* values[] = {"v0", "v1", "v2", "v3", "v4", "v5"};
        for (lxw_col_t column = 0; column < 6; ++column) {
            worksheet_write_string(sheet, 1, column, values[column], nullptr);
        }
    });
    EXPECT_EQ(records, (std::vector<Pairs>{{{"name", "v0"}, {"2024.0", "v2"}, {"merged", "v3"}}}));
}

TEST_F(ExcelDataTest, RecordsShareOneKeyList)
{
    testing::write_table(path_, kSheet, testing::text_rows({{"k1", "k2"}, {"a", "b"}, {"c", "d"}, {"e", "f"}}));
    const ReplaceDictList records = getExcelData(path_, kSheet);
    ASSERT_EQ(records.size(), 3u);
    // Compares addresses, not texts: the first and last record must refer to one key list and not
    // to equal copies.
    EXPECT_EQ(&records[0].key(1), &records[2].key(1));
    EXPECT_EQ(*records[1].find("k2"), "d");
}

TEST_F(ExcelDataTest, SheetMustCarryExactlyTheName)
{
    // The name differs only by a space at its end, which is enough for the sheet not to be found.
    testing::write_table(path_, "替换信息 ", testing::text_rows({{"k"}, {"v"}}));
    EXPECT_THROW(getExcelData(path_, kSheet), SheetNotFoundError);

    // Two sheets, neither with the name asked for: no other sheet is taken in its place.
    lxw_workbook* workbook = workbook_new(path_.c_str());
    worksheet_write_string(workbook_add_worksheet(workbook, "Sheet1"), 0, 0, "k", nullptr);
    worksheet_write_string(workbook_add_worksheet(workbook, "其他"), 1, 0, "v", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    EXPECT_THROW(getExcelData(path_, kSheet), SheetNotFoundError);
}

// The error type differs by case, and a type can't be stored as a value, so the whole check is
// kept as a function made by fails_with.
struct FailureCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::function<void(const std::string& path)> expect_failure;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// Reads the file and expects Failure with the path in its message. Another type is not caught here
// and fails the test when it leaves the body; no exception at all is caught by ADD_FAILURE.
template <typename Failure> std::function<void(const std::string&)> fails_with()
{
    return [](const std::string& path) {
        try {
            getExcelData(path, kSheet);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    };
}

class ExcelDataFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ExcelDataFailureTest, FailsWithTheReadersErrorNamingTheFile)
{
    testing::TempDir dir;
    const std::string path = dir.file("表.xlsx");
    // The file has to be in place before the read; the no_file case writes nothing.
    GetParam().make(path);
    GetParam().expect_failure(path);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ExcelDataFailureTest,
    ::testing::Values(FailureCase{"no_file", [](const std::string&) {}, fails_with<FileNotFoundError>()},
                      FailureCase{
                          "not_a_zip",
                          [](const std::string& path) { testing::write_binary_file(native_path(path), "PK? no"); },
                          fails_with<NotAPackageError>()},
                      FailureCase{"damaged_sheet",
                                  [](const std::string& path) {
                                      // The c element is not closed before its row ends, so the
                                      // sheet is not well-formed XML, although the package around
                                      // it is sound.
                                      auto parts = testing::workbook_parts({{kSheet, "<row><c><v>1</v></row>"}});
                                      testing::write_binary_file(native_path(path), testing::make_zip(parts));
                                  },
                                  fails_with<DamagedPackageError>()},
                      FailureCase{"no_such_sheet",
                                  [](const std::string& path) {
                                      testing::write_table(path, "Sheet1", testing::text_rows({{"k"}, {"v"}}));
                                  },
                                  fails_with<SheetNotFoundError>()}),
    [](const auto& info) { return std::string(info.param.name); });

// One bad cell among four. A bad b1 is a refused key and a bad b2 a refused value.
struct RefusedCell {
    const char* name;
    // Inline texts of A1 ("oo名称oo"), B1, A2 and B2, as stored.
    std::string b1;
    std::string b2;
    // The refusal after "<file>: sheet "替换信息" ".
    std::string refusal;
};

void PrintTo(const RefusedCell& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelDataRefusal : public ::testing::TestWithParam<RefusedCell> {};

TEST_P(ExcelDataRefusal, NamesTheFileSheetAndCell)
{
    const RefusedCell& c = GetParam();
    testing::TempDir dir;
    const std::string path = dir.file("名单.xlsx");
    // The text goes in without XML escaping, so cases must not hold < or &. Spreadsheet escapes
    // such as _x0001_ are ordinary characters to the XML reader.
    const auto inline_text = [](const char* reference, const std::string& text) {
        return std::string("<c r=\"") + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
    };
    const auto parts = testing::workbook_parts(
        {{kSheet,
          "<row r=\"1\">" + inline_text("A1", "oo名称oo") + inline_text("B1", c.b1) + "</row><row r=\"2\">" +
              inline_text("A2", "李四") + inline_text("B2", c.b2) + "</row>"}});
    testing::write_binary_file(native_path(path), testing::make_zip(parts));
    try {
        getExcelData(path, kSheet);
        ADD_FAILURE() << "no failure";
    } catch (const RefusedValueError& error) {
        // The whole message is compared: path, sheet name, cell and reason, with nothing before or
        // after.
        EXPECT_EQ(std::string(error.what()), path + ": sheet \"替换信息\" " + c.refusal);
    }
}

// An escape _xHHHH_ stands for the character with that hexadecimal code, so a_x0001_b holds U+0001
// between a and b. XML 1.0 has no place for these characters even as references, so no document
// could store them. The last case has 40000 characters against the limit of 32767.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExcelDataRefusal,
    ::testing::Values(
        RefusedCell{"control_character_in_a_value", "k", "a_x0001_b",
                    "cell B2 holds U+0001, a character no document may hold"},
        RefusedCell{"vertical_tab", "k", "_x000B_", "cell B2 holds U+000B, a character no document may hold"},
        RefusedCell{"unit_separator", "k", "_x001F_", "cell B2 holds U+001F, a character no document may hold"},
        RefusedCell{"nul", "k", "甲_x0000_乙", "cell B2 holds U+0000, a character no document may hold"},
        RefusedCell{"fffe", "k", "_xFFFE_", "cell B2 holds U+FFFE, a character no document may hold"},
        RefusedCell{"ffff", "k", "_xFFFF_", "cell B2 holds U+FFFF, a character no document may hold"},
        RefusedCell{"in_a_key", "k_x0002_", "v", "cell B1 holds U+0002, a character no document may hold"},
        RefusedCell{"longer_than_a_cell", "k", std::string(40000, 'x'),
                    "cell B2 holds 40000 characters, more than the 32767 a cell can hold"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExcelDataTest, EscapedTextsReadAsTheSpreadsheetShowsThem)
{
    // _x005F_ stands for an underscore and is decoded once: k_x005F_x0041_ gives k_x0041_ and not
    // kA. _x000D_ before a line feed gives a carriage return and a line feed. The two surrogate
    // halves in row 3 are separated by b, so they form no pair and each becomes U+FFFD.
    EXPECT_EQ(read_raw("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>k_x005F_x0041_</t></is></c></row>"
                       "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>line_x000D_\nnext</t></is></c></row>"
                       "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>a_xD801_b_xDC00_</t></is></c></row>"),
              (std::vector<Pairs>{{{"k_x0041_", "line\r\nnext"}}, {{"k_x0041_", "a\uFFFDb\uFFFD"}}}));
}

// Thousands of rows, so that the sheet and the shared strings cross many parse batches: unique
// texts, texts repeated down a column, numbers, gaps, rows of numbers only and blank rows.
TEST_F(ExcelDataTest, ManySharedStringsReadAsWritten)
{
    constexpr int kRows = 6000;
    const auto name = [](int row) { return "客户" + std::to_string(row) + "号"; };
    // Only 50 different texts over all rows, so one shared string is used by many cells far apart.
    const auto category = [](int row) { return "类别" + std::to_string(row % 50); };
    const auto amount = [](int row) { return row * 1.25; };
    // Zero to twelve letters before the row number, so lengths vary from row to row.
    const auto note = [](int row) { return std::string(row % 13, 'n') + std::to_string(row); };
    TableRows rows{{text("oo名称oo"), text("oo类别oo"), text("oo金额oo"), text("oo备注oo")}};
    std::vector<Pairs> expected;
    for (int row = 1; row <= kRows; ++row) {
        // Tested before the 7, so a row such as 77, divisible by both, is blank. Expected records
        // are built in the same branches, which keeps the two lists in step.
        if (row % 11 == 0) {
            rows.emplace_back();
            expected.push_back({{"oo名称oo", ""}, {"oo类别oo", ""}, {"oo金额oo", ""}, {"oo备注oo", ""}});
        } else if (row % 7 == 0) {
            rows.push_back({{}, {}, amount(row), {}});
            // Uses number_text itself for the expected text, so this test checks the reading and
            // not how numbers are written.
            expected.push_back(
                {{"oo名称oo", ""}, {"oo类别oo", ""}, {"oo金额oo", number_text(amount(row))}, {"oo备注oo", ""}});
        } else {
            const bool gap = row % 5 == 0;
            rows.push_back({name(row), category(row), amount(row), gap ? TableCell{} : TableCell{note(row)}});
            expected.push_back({{"oo名称oo", name(row)},
                                {"oo类别oo", category(row)},
                                {"oo金额oo", number_text(amount(row))},
                                {"oo备注oo", gap ? "" : note(row)}});
        }
    }
    // A last row with a single text: the record must still have all four keys.
    rows.push_back({text("最后")});
    expected.push_back({{"oo名称oo", "最后"}, {"oo类别oo", ""}, {"oo金额oo", ""}, {"oo备注oo", ""}});
    EXPECT_EQ(read_table(rows), expected);
}

// Texts stored in the cell itself need no shared string list. Like the lambda above, it inserts
// the text unescaped.
std::string inline_cell(const std::string& reference, const std::string& text)
{
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// Common writers store cells in order; a sheet stored otherwise reads as if sorted, and the
// later of two cells at one place counts.
TEST_F(ExcelDataTest, CellsStoredOutOfOrderReadAsSorted)
{
    // A cell of type s holds an index into the shared strings: 0 is k1, 1 is shared and 2 is
    // again.
    const std::string header = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                               "<c r=\"B1\" t=\"inlineStr\"><is><t>k2</t></is></c></row>";
    const std::string row2 = "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>2</v></c></row>";
    const std::string row4 = "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>2</v></c>" + inline_cell("B4", "own") + "</row>";
    const std::string row4_backwards =
        "<row r=\"4\">" + inline_cell("B4", "own") + "<c r=\"A4\" t=\"s\"><v>2</v></c></row>";
    const std::string items = "<si><t>k1</t></si><si><t>shared</t></si><si><t>again</t></si>";
    // No row 3 is stored, so the blank record in the middle comes from the gap between rows 2 and
    // 4.
    const std::vector<Pairs> expected{
        {{"k1", "shared"}, {"k2", "2.0"}}, {{"k1", ""}, {"k2", ""}}, {{"k1", "again"}, {"k2", "own"}}};
    const auto read_rows = [&](const std::string& rows_xml) {
        const auto parts = testing::workbook_parts({{kSheet, rows_xml}}, items);
        testing::write_binary_file(native_path(path_), testing::make_zip(parts));
        return pairs_of(getExcelData(path_, kSheet));
    };
    EXPECT_EQ(read_rows(header + row2 + row4), expected);
    EXPECT_EQ(read_rows(header + row2 + row4_backwards), expected);
    // Rows stored as 4, 2, 1: even the header may come last.
    EXPECT_EQ(read_rows(row4 + row2 + header), expected);
    // Row 2 is stored twice. The later one has only B2, which turns 2.0 into 3.0, while A2 keeps
    // its value from the first.
    EXPECT_EQ(read_rows(header + row2 + row4 + "<row r=\"2\"><c r=\"B2\"><v>3</v></c></row>"),
              (std::vector<Pairs>{{{"k1", "shared"}, {"k2", "3.0"}}, expected[1], expected[2]}));
}

// The list is no failure.
struct NoFailure {};

struct FirstFailure {
    const char* name;
    std::string rows_xml;
    // A type_index can be stored and compared as a value, so a case can name its error type as
    // data.
    std::type_index failure;
    // A piece of the message after the file's name.
    std::string message_part;
};

void PrintTo(const FirstFailure& c, std::ostream* os)
{
    *os << c.name;
}

// Ten keys, the second refused when `refused` is set.
std::string ten_keys(bool refused = false)
{
    std::string row = "<row r=\"1\">";
    for (char column = 'A'; column <= 'J'; ++column) {
        row += inline_cell(std::string(1, column) + "1",
                           std::string("k") + column + (refused && column == 'B' ? "_x0001_" : ""));
    }
    return row + "</row>";
}

// The number is not checked against the references in cells; the caller keeps them in agreement.
std::string row_of(int number, const std::string& cells)
{
    return "<row r=\"" + std::to_string(number) + "\">" + cells + "</row>";
}

class ExcelDataFirstFailure : public ::testing::TestWithParam<FirstFailure> {};

// Of several faults, the one named is the one met by reading the whole sheet first, then the
// header row, then the number of values, then the rows from the top.
TEST_P(ExcelDataFirstFailure, IsTheOneAWholeReadingMeetsFirst)
{
    const FirstFailure& c = GetParam();
    testing::TempDir dir;
    const std::string path = dir.file("名单.xlsx");
    testing::write_binary_file(native_path(path), testing::make_zip(testing::workbook_parts({{kSheet, c.rows_xml}})));
    // Stays in place when nothing is thrown, so one comparison serves the failing cases and the
    // one that succeeds.
    std::type_index failure = typeid(NoFailure);
    std::string message;
    try {
        EXPECT_TRUE(getExcelData(path, kSheet).empty());
    } catch (const Error& error) {
        // Taken through a reference to the base class, typeid gives the type actually thrown. A
        // class derived from the expected one would not pass.
        failure = typeid(error);
        message = error.what();
    }
    EXPECT_EQ(failure, c.failure) << message;
    // Position 0 means the message begins with the path and the expected piece. Without a failure
    // the message is empty and the search finds nothing.
    EXPECT_EQ(message.find(path + ": " + c.message_part), failure == typeid(NoFailure) ? std::string::npos : 0)
        << message;
}

// A refused value near the top, placed together with other faults to see which one is named.
const std::string kRefusedA2 = row_of(2, inline_cell("A2", "a_x0001_b"));

// Damage in row 3 is named before the refused A2 since the whole sheet is read first. A cell in
// row 1048576 means 1048575 rows under 10 keys, 10485750 values against a limit of 8388608, and
// this too comes before A2 but after a refused key. Among refused values the higher row wins even
// if stored later, and then the cell further left. A refused key with no data rows is no failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExcelDataFirstFailure,
    ::testing::Values(FirstFailure{"damage_after_a_refused_value",
                                   ten_keys() + kRefusedA2 + row_of(3, "<c r=\"A3\"><v>x</v></c>"),
                                   typeid(DamagedPackageError),
                                   "part xl/worksheets/sheet1.xml: cell A3 holds \"x\", which is no number"},
                      FirstFailure{"too_many_rows_after_a_refused_value",
                                   ten_keys() + kRefusedA2 + row_of(1048576, "<c r=\"A1048576\"><v>1</v></c>"),
                                   typeid(TableTooLargeError),
                                   "sheet \"替换信息\" has 1048575 rows under 10 keys, more than the 8388608 values"},
                      FirstFailure{"refused_key_before_too_many_rows",
                                   ten_keys(true) + row_of(1048576, "<c r=\"A1048576\"><v>1</v></c>"),
                                   typeid(RefusedValueError), "sheet \"替换信息\" cell B1 holds U+0001"},
                      FirstFailure{"refused_value_in_a_row_stored_before_a_higher_one",
                                   ten_keys() + row_of(3, inline_cell("C3", "_x0002_")) + kRefusedA2,
                                   typeid(RefusedValueError), "sheet \"替换信息\" cell A2 holds U+0001"},
                      FirstFailure{"refused_value_left_of_another",
                                   ten_keys() + row_of(2, inline_cell("A2", "_x0002_") + inline_cell("B2", "_x0001_")),
                                   typeid(RefusedValueError), "sheet \"替换信息\" cell A2 holds U+0002"},
                      FirstFailure{"refused_key_without_data_rows", ten_keys(true), typeid(NoFailure), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What a reading told of the keys, and how often.
struct KeysTold {
    int times = 0;
    ReplaceDict::Keys keys;
};

// Row 1 is told as soon as it is complete, before the rows below, and only then: a header
// stored after data rows is not known to be complete until the sheet ends.
TEST_F(ExcelDataTest, TellsTheKeysOnceRow1IsComplete)
{
    const std::string header = row_of(1, "<c r=\"A1\" t=\"s\"><v>0</v></c>" + inline_cell("B1", "k2"));
    const std::string row2 = row_of(2, "<c r=\"A2\" t=\"s\"><v>1</v></c>");
    const std::string row3 = row_of(3, inline_cell("B3", "own"));
    // Stores the rows in the order given and records in told how often the callback ran and with
    // which keys.
    const auto read = [&](const std::string& rows_xml, KeysTold& told) {
        const auto parts = testing::workbook_parts({{kSheet, rows_xml}}, "<si><t>k1</t></si><si><t>shared</t></si>");
        testing::write_binary_file(native_path(path_), testing::make_zip(parts));
        return getExcelData(path_, kSheet, [&](const ReplaceDict::Keys& keys) {
            ++told.times;
            told.keys = keys;
        });
    };
    const std::vector<std::string> keys{"k1", "k2"};

    KeysTold in_order;
    const ReplaceDictList records = read(header + row2 + row3, in_order);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(in_order.times, 1);
    // Compares pointers: the callback gets the very list the records share, not an equal one.
    EXPECT_EQ(in_order.keys, records[0].shared_keys());
    EXPECT_EQ(in_order.keys, records[1].shared_keys());

    // The header is still stored first, so the keys are told although the rows below are out of
    // order. Only the texts of the keys are compared here, not the identity of the list.
    KeysTold rows_backwards;
    const ReplaceDictList sorted = read(header + row3 + row2, rows_backwards);
    ASSERT_EQ(pairs_of(sorted), pairs_of(records));
    EXPECT_EQ(rows_backwards.times, 1);
    ASSERT_NE(rows_backwards.keys, nullptr);
    EXPECT_EQ(rows_backwards.keys->keys(), keys);

    KeysTold header_last;
    // Storing the header last changes only the callback, which never runs; the records are the
    // same.
    ASSERT_EQ(pairs_of(read(row2 + row3 + header, header_last)), pairs_of(records));
    EXPECT_EQ(header_last.times, 0);

    KeysTold header_only;
    EXPECT_TRUE(read(header, header_only).empty());
    // A complete row 1 with nothing below it gives no records, and then the keys are not told
    // either.
    EXPECT_EQ(header_only.times, 0);

    KeysTold refused_below;
    // The keys are told before the refused value in row 3 ends the reading, so a caller may have
    // received keys from a read that then throws.
    EXPECT_THROW(read(header + row2 + row_of(3, inline_cell("B3", "_x0001_")), refused_below), RefusedValueError);
    EXPECT_EQ(refused_below.times, 1);
    ASSERT_NE(refused_below.keys, nullptr);
    EXPECT_EQ(refused_below.keys->keys(), keys);
}

TEST(ExcelDataFailure, UnchosenPathFieldNamesNoFile)
{
    // The text of an unfilled path field is treated as a file name and fails like any missing
    // file.
    EXPECT_THROW(getExcelData("请选择 Excel 文件路径", kSheet), FileNotFoundError);
}

}  // namespace
}  // namespace quorvane
