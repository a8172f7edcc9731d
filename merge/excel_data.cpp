#include "merge/excel_data.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "formats/xlsx_workbook.h"
#include "merge/number_text.h"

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

// Where each column's value goes in a record: the index of its key, or nothing for a column
// without a header (an empty key would match between every two characters of a document).
struct KeyLayout {
    std::shared_ptr<const std::vector<std::string>> keys;
    std::vector<std::optional<std::size_t>> slot_of_column;
};

KeyLayout key_layout(const std::vector<CellValue>& header)
{
    std::vector<std::string> keys;
    std::vector<std::optional<std::size_t>> slots;
    for (const CellValue& cell : header) {
        if (cell.kind == CellKind::Empty) {
            slots.emplace_back();
            continue;
        }
        std::string key = cell_text(cell);
        const auto known = std::find(keys.begin(), keys.end(), key);
        slots.emplace_back(static_cast<std::size_t>(known - keys.begin()));
        if (known == keys.end()) {
            keys.push_back(std::move(key));
        }
    }
    return {std::make_shared<const std::vector<std::string>>(std::move(keys)), std::move(slots)};
}

}  // namespace

ReplaceDictList getExcelData(const std::string& excel_folder, std::string_view sheet_name)
{
    const XlsxSheet sheet = XlsxWorkbook::open(excel_folder).sheet(sheet_name);
    ReplaceDictList records;
    if (sheet.height() < 2) {
        return records;
    }
    const KeyLayout layout = key_layout(sheet.row(0));
    records.reserve(sheet.height() - 1);
    for (std::size_t row = 1; row < sheet.height(); ++row) {
        const std::vector<CellValue> cells = sheet.row(row);
        std::vector<std::string> values(layout.keys->size());
        // Left to right, so of several columns with one key the last one's value stays.
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (const auto slot = layout.slot_of_column[column]) {
                values[*slot] = cell_text(cells[column]);
            }
        }
        records.emplace_back(layout.keys, std::move(values));
    }
    return records;
}

}  // namespace quorvane
