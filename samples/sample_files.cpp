/*
 * Builds both samples from the constant texts below: the template as a document in memory that is
 * then saved, the table cell by cell into a workbook. Each writer takes a mutex of its own, so two
 * calls for the same sample follow one another while a template and a table can be written at
 * once. Several header cells of the sheet repeat markers in the template's texts, so a change to
 * one set needs the other checked.
 */
#include "samples/sample_files.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "formats/xlsx/writer.h"
#include "texts/texts.h"

namespace quorvane {
namespace {

constexpr std::string_view kNameLine = "这里是姓名：oo名称oo";
constexpr std::array<std::array<std::string_view, 2>, 2> kTableTexts{{
    {"oo名称oo的工资情况", "oo金额oo"},
    {"这里类似进行扩张", "用自定义的特殊标识即可，比如oo字符oo"},
}};
constexpr std::string_view kDateLine = "这里是落款日期：oo落款日期oo";
constexpr std::size_t kDateLineIndent = 27;
constexpr std::string_view kMarkerLine =
    "这里是使用其他标识符替换：比如oo关键字oo，比如这个，在比如：##可以无限扩展，oo标识符也可以去掉##";

// Row 0 holds the keys, rows 1 and 2 a record each. The fifth key stands nowhere in the template,
// and "比如这个" is a key without the oo marks. In the first record the value for oo关键字oo is the key
// itself.
constexpr std::array<std::array<std::string_view, 6>, 3> kSheetTexts{{
    {"oo名称oo", "oo金额oo", "oo落款日期oo", "oo关键字oo", "oo继续扩展,可以无限扩展，oo标识符也可以去掉oo", "比如这个"},
    {"李四", "300", "5月1日", "oo关键字oo", "##可以无限扩展，oo标识符也可以去掉##", "替换为那个1"},
    {"王五", "400", "5月1日", "替换为其他", "替换为##其他", "替换为那个2"},
}};

// Overlapping generations take turns per file, so neither sample is ever written twice at once.
std::mutex& template_claim()
{
    static std::mutex claim;
    return claim;
}

std::mutex& table_claim()
{
    static std::mutex claim;
    return claim;
}

// Takes no lock itself; the caller must hold table_claim().
void write_table_to(const std::string& path)
{
    XlsxWriter workbook(path);
    workbook.add_sheet(texts::kSheetName);
    for (std::uint32_t row = 0; row < kSheetTexts.size(); ++row) {
        for (std::uint16_t column = 0; column < kSheetTexts[row].size(); ++column) {
            workbook.write_text(row, column, kSheetTexts[row][column]);
        }
    }
    workbook.close();
}

}  // namespace

std::string sample_template_path(std::string_view program_folder)
{
    return std::string(program_folder) + "//" + std::string(texts::kSampleTemplateFile);
}

std::string sample_table_path(std::string_view program_folder)
{
    return std::string(program_folder) + "//" + std::string(texts::kSampleTableFile);
}

DocxDocument build_sample_template()
{
    DocxDocument document = DocxDocument::create_blank();
    document.append_paragraph().add_run(kNameLine);

    // The size comes from kTableTexts, so the loops below stay within the table.
    Table table = document.append_table(kTableTexts.size(), kTableTexts[0].size());
    table.set_style("Table Grid");
    for (std::size_t row = 0; row < kTableTexts.size(); ++row) {
        for (std::size_t column = 0; column < kTableTexts[row].size(); ++column) {
            table.cell(row, column).set_text(kTableTexts[row][column]);
        }
    }

    document.append_paragraph().add_run(std::string(kDateLineIndent, ' ') + std::string(kDateLine));
    document.append_paragraph().add_run(kMarkerLine);
    return document;
}

void write_sample_template(const std::string& path)
{
    // Built before the lock is taken: the document belongs to this call alone, and only the save
    // has to wait its turn.
    const DocxDocument document = build_sample_template();
    std::lock_guard claim(template_claim());
    document.save(path);
}

void write_sample_table(const std::string& path)
{
    std::lock_guard claim(table_claim());
    write_table_to(path);
}

}  // namespace quorvane
