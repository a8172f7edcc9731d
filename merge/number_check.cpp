/*
 * Gathers numeric cells by column in one pass over the rows, then hands on the columns that had
 * any.
 */
#include "merge/number_check.h"

#include "merge/number_text.h"

namespace quorvane {

std::vector<Finding> check_numbers(const XlsxSheet& sheet)
{
    std::vector<Finding> findings;
    if (sheet.height() < 2) {
        return findings;
    }
    const std::vector<CellValue> header = sheet.row(0);
    // One slot per header cell keeps the result in column order, although the cells arrive row by
    // row.
    std::vector<Finding> columns(header.size());
    for (std::size_t row = 1; row < sheet.height(); ++row) {
        for (const auto& [column, value] : sheet.used_cells(row)) {
            if (value.kind != CellKind::Number || header[column].kind != CellKind::Text ||
                header[column].text.empty()) {
                continue;
            }
            Finding& finding = columns[column];
            // The first number replaces the whole finding, so count is set to 1 again; later ones
            // only raise it. Numbers in rows 2 and 5 give row 2 and count 2.
            if (finding.count++ == 0) {
                finding = Finding{FindingKind::NumberColumn, std::string(header[column].text), row + 1};
                finding.count = 1;
                finding.text = number_text(value.number);
            }
        }
    }
    for (Finding& column : columns) {
        if (column.count > 0) {
            findings.push_back(std::move(column));
        }
    }
    return findings;
}

}  // namespace quorvane
