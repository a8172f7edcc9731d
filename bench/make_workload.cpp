// Writes the speed workload into a folder: a template of about five pages and the tables the
// speed script runs it with.
//
//   make_workload FOLDER
//
// FOLDER/合同.docx     80 body paragraphs of bold, plain and coloured italic runs and three
//                      10 x 4 tables; 20 distinct markers, 70 occurrences
// FOLDER/名单100.xlsx, FOLDER/名单1000.xlsx, FOLDER/名单10000.xlsx
//                      one record per row, one column per marker (100: for the PDF bench,
//                      bench/pdf_speed)
// FOLDER/大表.xlsx     100,000 rows of 20 columns, for reading the table alone
#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/docx_fixture.h"
#include "support/zip_fixture.h"

namespace {

using namespace quorvane::testing;

constexpr int kMarkers = 20;
constexpr const char* kSheet = "替换信息";

// Marker 0 names the output.
std::string marker(int index)
{
    return index == 0 ? std::string("oo名称oo") : "oo字段" + std::to_string(index) + "oo";
}

// Every second paragraph holds one marker (40), and every fourth cell of each table (30).
std::string five_page_body()
{
    std::string body;
    for (int paragraph = 0; paragraph < 80; ++paragraph) {
        std::string runs = run_xml("第" + std::to_string(paragraph + 1) + "条 ", "<w:b/>");
        if (paragraph % 2 == 0) {
            runs += run_xml("甲方应于约定日期前向乙方支付" + marker(paragraph / 2 % kMarkers) + "，逾期按日计息。");
        } else {
            runs += run_xml("本合同由双方协商一致订立，自签字盖章之日起生效。");
        }
        runs += run_xml("乙方应按约定提供服务并开具发票，双方共同遵守本合同的各项条款。",
                        "<w:i/><w:color w:val=\"1F4E79\"/>");
        body += paragraph_xml(runs);
        if (paragraph % 26 == 25) {
            std::vector<std::vector<std::string>> cells;
            for (int row = 0; row < 10; ++row) {
                std::vector<std::string> cells_of_row;
                for (int column = 0; column < 4; ++column) {
                    const int index = row * 4 + column;
                    const std::string text = index % 4 == 1 ? "项目：" + marker((paragraph + index) % kMarkers)
                                                            : "第" + std::to_string(row + 1) + "行说明";
                    cells_of_row.push_back(paragraph_xml(run_xml(text, "<w:sz w:val=\"21\"/>")));
                }
                cells.push_back(cells_of_row);
            }
            body += table_xml(cells);
        }
    }
    return body;
}

// The other parts a word processor writes, so the package has as many entries as a real one.
PackageParts word_processor_parts()
{
    const auto filler = [](const std::string& element, int count) {
        std::string xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
        xml += "<" + element + R"( xmlns="http://schemas.openxmlformats.org/x/2006/main">)";
        for (int index = 0; index < count; ++index) {
            xml += R"(<item name="setting)" + std::to_string(index) + R"(" value="Times New Roman 宋体 1F4E79"/>)";
        }
        return xml + "</" + element + ">";
    };
    return {{"word/settings.xml", filler("settings", 60)},
            {"word/fontTable.xml", filler("fonts", 40)},
            {"word/webSettings.xml", filler("webSettings", 5)},
            {"word/theme/theme1.xml", filler("theme", 200)},
            {"word/numbering.xml", filler("numbering", 50)},
            {"word/footnotes.xml", filler("footnotes", 8)},
            {"word/endnotes.xml", filler("endnotes", 8)},
            {"word/header1.xml", filler("hdr", 6)},
            {"word/footer1.xml", filler("ftr", 6)},
            {"docProps/core.xml", filler("coreProperties", 8)},
            {"docProps/app.xml", filler("Properties", 15)},
            {"customXml/item1.xml", filler("item", 3)}};
}

bool write_table(const std::string& path, int rows, int columns)
{
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (workbook == nullptr) {
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, kSheet);
    for (int column = 0; column < columns; ++column) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), marker(column).c_str(), nullptr);
    }
    for (int row = 1; row <= rows; ++row) {
        const auto at = static_cast<lxw_row_t>(row);
        worksheet_write_string(sheet, at, 0, ("客户" + std::to_string(row)).c_str(), nullptr);
        for (int column = 1; column < columns; ++column) {
            const auto col = static_cast<lxw_col_t>(column);
            if (column % 4 == 3) {
                worksheet_write_number(sheet, at, col, row * 12.5 + column, nullptr);
            } else if (column % 4 == 2) {
                worksheet_write_string(sheet, at, col, ("类别" + std::to_string((row + column) % 50)).c_str(), nullptr);
            } else {
                worksheet_write_string(
                    sheet, at, col, ("第" + std::to_string(row) + "号的值" + std::to_string(column)).c_str(), nullptr);
            }
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_workload FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    write_binary_file(folder + "/合同.docx", make_docx(five_page_body(), word_processor_parts()));
    const bool written = write_table(folder + "/名单100.xlsx", 100, kMarkers) &&
        write_table(folder + "/名单1000.xlsx", 1000, kMarkers) &&
        write_table(folder + "/名单10000.xlsx", 10000, kMarkers) && write_table(folder + "/大表.xlsx", 100000, 20);
    if (!written) {
        std::fputs("make_workload: cannot write the tables\n", stderr);
        return 1;
    }
    return 0;
}
