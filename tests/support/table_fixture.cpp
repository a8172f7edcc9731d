/*
 * Turns rows of variant cells into a workbook file through libxlsxwriter, placing each cell by its
 * indexes in the nested vectors. Rows may differ in length.
 */
#include "support/table_fixture.h"

#include <xlsxwriter.h>

#include <stdexcept>

namespace quorvane::testing {

void write_table(const std::string& path, const std::string& sheet_name, const TableRows& rows)
{
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (workbook == nullptr) {
        throw std::runtime_error("cannot create workbook " + path);
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheet_name.c_str());
    for (lxw_row_t row = 0; row < rows.size(); ++row) {
        for (lxw_col_t column = 0; column < rows[row].size(); ++column) {
            const TableCell& cell = rows[row][column];
            // A monostate cell matches neither branch, so nothing is written at its position.
            if (const auto* text = std::get_if<std::string>(&cell)) {
                worksheet_write_string(sheet, row, column, text->c_str(), nullptr);
            } else if (const auto* number = std::get_if<double>(&cell)) {
                worksheet_write_number(sheet, row, column, *number, nullptr);
            }
        }
    }
    // Closing is what writes the file, so a path that cannot be written shows up here.
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        throw std::runtime_error("cannot write workbook " + path);
    }
}

TableRows text_rows(const std::vector<std::vector<std::string>>& rows)
{
    TableRows table;
    for (const auto& row : rows) {
        // Each string becomes a text cell, so "12" stays text and is not turned into a number.
        table.emplace_back(row.begin(), row.end());
    }
    return table;
}

}  // namespace quorvane::testing
