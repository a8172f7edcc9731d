#include "merge/excel_data.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formats/xlsx/workbook.h"
#include "merge/number_text.h"
#include "merge/table_value.h"

namespace quorvane {
namespace {

std::string cell_text(const CellValue& cell)
{
    switch (cell.kind) {
    case CellKind::Text:
    case CellKind::Error:
        return std::string(cell.text);
    case CellKind::Number:
        return number_text(cell.number);
    case CellKind::Boolean:
        return cell.number != 0 ? "TRUE" : "FALSE";
    case CellKind::Empty:
        break;
    }
    return {};
}

// Where each column's value goes in a record: the index of its key, or nothing. A column
// without a header has no place (an empty key would match between every two characters of a
// document), and of several columns with one header only the last one gives the value.
struct KeyLayout {
    ReplaceDict::Keys keys;
    std::vector<std::optional<std::size_t>> slot_of_column;
};

KeyLayout key_layout(const std::vector<CellValue>& header)
{
    std::vector<std::string> keys;
    std::vector<std::optional<std::size_t>> slots(header.size());
    std::vector<std::size_t> last_column_of_key;
    for (std::size_t column = 0; column < header.size(); ++column) {
        if (header[column].kind == CellKind::Empty) {
            continue;
        }
        std::string key = cell_text(header[column]);
        const auto known = std::find(keys.begin(), keys.end(), key);
        const auto slot = static_cast<std::size_t>(known - keys.begin());
        if (known == keys.end()) {
            keys.push_back(std::move(key));
            last_column_of_key.push_back(column);
        } else {
            slots[last_column_of_key[slot]].reset();
            last_column_of_key[slot] = column;
        }
        slots[column] = slot;
    }
    return {std::make_shared<const KeySet>(std::move(keys)), std::move(slots)};
}

}  // namespace

ReplaceDictList getExcelData(const std::string& excel_folder, std::string_view sheet_name)
{
    const XlsxSheet sheet = XlsxWorkbook::open(excel_folder).sheet(sheet_name);
    ReplaceDictList records;
    if (sheet.height() < 2) {
        return records;
    }
    // Texts go into documents as they are: a key or value no document can hold ends the run here,
    // naming its cell.
    const auto check = [&](std::size_t row, std::size_t column, const CellValue& cell) {
        if (cell.kind == CellKind::Text || cell.kind == CellKind::Error) {
            check_table_value(cell.text, excel_folder, sheet_name,
                              {static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)});
        }
    };
    for (const auto& [column, cell] : sheet.used_cells(0)) {
        check(0, column, cell);
    }
    const KeyLayout layout = key_layout(sheet.row(0));
    const std::size_t data_rows = sheet.height() - 1;
    if (layout.keys->size() != 0 && data_rows > kMaxTableValues / layout.keys->size()) {
        throw TableTooLargeError(excel_folder + ": sheet \"" + std::string(sheet_name) + "\" has " +
                                 std::to_string(data_rows) + " rows under " +
                                 std::to_string(layout.keys->size()) + " keys, more than the " +
                                 std::to_string(kMaxTableValues) + " values a table may give");
    }
    records.reserve(data_rows);
    std::size_t text_bytes = 0;
    for (std::size_t row = 1; row < sheet.height(); ++row) {
        std::vector<std::string> values(layout.keys->size());
        // Empty cells are not visited: they would write the empty text every value starts as.
        for (const auto& [column, cell] : sheet.used_cells(row)) {
            if (const auto slot = layout.slot_of_column[column]) {
                check(row, column, cell);
                values[*slot] = cell_text(cell);
                text_bytes += values[*slot].size();
            }
        }
        if (text_bytes > kMaxTableTextBytes) {
            throw TableTooLargeError(excel_folder + ": sheet \"" + std::string(sheet_name) +
                                     "\" gives more than " + kMaxTableTextBytesText +
                                     " of values by row " + std::to_string(row + 1));
        }
        records.emplace_back(layout.keys, values);
    }
    return records;
}

}  // namespace quorvane
