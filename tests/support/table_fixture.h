// Replacement tables for tests, written with libxlsxwriter: a sheet given as rows of cells,
// each a text, a number or nothing.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace quorvane::testing {

using TableCell = std::variant<std::monostate, std::string, double>;
using TableRows = std::vector<std::vector<TableCell>>;

// Writes a workbook at `path` with one sheet named `sheet_name` holding `rows` from A1.
// Texts are text cells, numbers number cells, monostate leaves the cell out.
void write_table(const std::string& path, const std::string& sheet_name, const TableRows& rows);

// A table whose first row is `header` and whose data rows are all texts.
TableRows text_rows(const std::vector<std::vector<std::string>>& rows);

}  // namespace quorvane::testing
