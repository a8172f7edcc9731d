/*
 * Drives XlsxWriter against real files in a temporary folder and reads the results back with
 * XlsxWorkbook, so the two are checked against one another. The calls follow the writer's order:
 * construct with a path, add a sheet, write texts to it, close. The refusal cases share one test
 * body, and a lambda per case steers the writer into a content error. The last test covers a
 * failure of the file system instead, which surfaces at close as another exception type.
 */
#include "formats/xlsx/writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/xlsx/workbook.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using Texts = std::vector<std::vector<std::string>>;

// Flattens a sheet to plain strings for comparison. A cell of another kind than Text turns into
// "", so a text stored as a number shows up as a mismatch.
Texts texts_of(const XlsxSheet& sheet)
{
    Texts texts;
    for (std::size_t row = 0; row < sheet.height(); ++row) {
        std::vector<std::string> line;
        for (const CellValue& cell : sheet.row(row)) {
            line.emplace_back(cell.kind == CellKind::Text ? cell.text : "");
        }
        texts.push_back(std::move(line));
    }
    return texts;
}

TEST(XlsxWriter, WritesSheetsOfTextsThatReadBack)
{
    testing::TempDir dir;
    const std::string path = dir.file("表.xlsx");
    XlsxWriter writer(path);
    writer.add_sheet("替换信息");
    writer.write_text(0, 0, "oo名称oo");
    // Digits given as text must stay text: a numeric cell would come back from texts_of as "".
    writer.write_text(0, 2, "300");
    // Row 1 is left out and must read back as a blank row. Column 2 is the furthest used, so the
    // rows are three cells wide. The & and < also have to survive the XML.
    writer.write_text(2, 1, "王五 & <李四>");
    writer.add_sheet("Sheet2");
    writer.write_text(0, 0, "二");
    writer.close();

    // The folder must hold the target alone, so a leftover temporary file fails the test.
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"表.xlsx"});
    const XlsxWorkbook workbook = XlsxWorkbook::open(path);
    EXPECT_EQ(workbook.sheet_names(), (std::vector<std::string>{"替换信息", "Sheet2"}));
    EXPECT_EQ(texts_of(workbook.sheet("替换信息")),
              (Texts{{"oo名称oo", "", "300"}, {"", "", ""}, {"", "王五 & <李四>", ""}}));
    EXPECT_EQ(texts_of(workbook.sheet("Sheet2")), (Texts{{"二"}}));
}

TEST(XlsxWriter, ReplacesAnEarlierFile)
{
    testing::TempDir dir;
    const std::string path = dir.file("表.xlsx");
    // These bytes are no workbook, so opening the path afterwards succeeds only if they were
    // replaced.
    testing::write_binary_file(dir.path() / testing::utf8_path("表.xlsx"), "earlier");
    XlsxWriter writer(path);
    writer.add_sheet("S");
    writer.close();
    EXPECT_EQ(XlsxWorkbook::open(path).sheet_names(), std::vector<std::string>{"S"});
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"表.xlsx"});
}

struct Refusal {
    // Becomes part of the test's name, so it must be unique among the cases and hold only
    // characters GoogleTest accepts there.
    const char* name;
    std::function<void(XlsxWriter&)> fill;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class XlsxWriterRefusal : public ::testing::TestWithParam<Refusal> {};

// Each refusal throws our own description, leaves the earlier file whole and writes nothing
// to standard error: libxlsxwriter's own report would tell the user a second time.
TEST_P(XlsxWriterRefusal, ThrowsLeavesTheEarlierFileAndSaysNothingElse)
{
    testing::TempDir dir;
    const std::string path = dir.file("表.xlsx");
    testing::write_binary_file(dir.path() / testing::utf8_path("表.xlsx"), "earlier");
    XlsxWriter writer(path);
    ::testing::internal::CaptureStderr();
    try {
        GetParam().fill(writer);
        // Stands inside the try because a refusal counts whether it comes from the call itself or
        // from closing.
        writer.close();
        ADD_FAILURE() << "no failure";
    } catch (const WorkbookContentError& failure) {
        // Searching backwards from position 0 can match nowhere but at the start, so this asks
        // whether the message begins with the path.
        EXPECT_EQ(std::string(failure.what()).rfind(path + ": ", 0), 0u) << failure.what();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The writer is still alive here, so the earlier file must be whole before its destructor
    // runs.
    EXPECT_EQ(testing::read_binary_file(dir.path() / testing::utf8_path("表.xlsx")), "earlier");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"表.xlsx"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxWriterRefusal,
    ::testing::Values(Refusal{"SheetNameWithSlash", [](XlsxWriter& w) { w.add_sheet("a/b"); }},
                      Refusal{"SheetNameOf32Characters", [](XlsxWriter& w) { w.add_sheet(std::string(32, 'x')); }},
                      Refusal{"SheetNameTwice",
                              [](XlsxWriter& w) {
                                  w.add_sheet("S");
                                  w.add_sheet("S");
                              }},
                      Refusal{"TextBeforeAnySheet", [](XlsxWriter& w) { w.write_text(0, 0, "x"); }},
                      Refusal{"ColumnPastTheLast",
                              [](XlsxWriter& w) {
                                  w.add_sheet("S");
                                  // Indexes count from zero: 16384 columns end at index 16383.
                                  w.write_text(0, 16384, "x");
                              }},
                      Refusal{"RowPastTheLast",
                              [](XlsxWriter& w) {
                                  w.add_sheet("S");
                                  // Likewise, 1048576 rows end at index 1048575.
                                  w.write_text(1048576, 0, "x");
                              }},
                      Refusal{"TextOf32768Characters",
                              [](XlsxWriter& w) {
                                  w.add_sheet("S");
                                  // One character more than the 32767 an Excel cell can hold.
                                  w.write_text(0, 0, std::string(32768, 'x'));
                              }}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(XlsxWriter, AMissingFolderIsOurFailureAlone)
{
    testing::TempDir dir;
    XlsxWriter writer(dir.file("没有这个文件夹/表.xlsx"));
    writer.add_sheet("S");
    ::testing::internal::CaptureStderr();
    // Construction and add_sheet stand outside the expectation, so they must pass even though the
    // folder does not exist.
    EXPECT_THROW(writer.close(), FileAccessError);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvane
