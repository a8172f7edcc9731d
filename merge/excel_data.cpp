#include "merge/excel_data.h"

#include <cstddef>
#include <cstdint>

#include "formats/xlsx/shared_strings.h"
#include "formats/xlsx/workbook.h"
#include "merge/records_builder.h"

namespace quorvane {

ReplaceDictList getExcelData(const std::string& excel_folder, std::string_view sheet_name)
{
    return getExcelData(excel_folder, sheet_name, {});
}

ReplaceDictList getExcelData(const std::string& excel_folder, std::string_view sheet_name,
                             const std::function<void(const ReplaceDict::Keys&)>& keys_known)
{
    const XlsxWorkbook workbook = XlsxWorkbook::open(excel_folder);
    // The records are built as the sheet streams in, so that neither the sheet's text nor its
    // cells are ever held whole. That needs its cells in order, as every common writer stores
    // them; a sheet stored otherwise is read whole and sorted first. Only the first builder
    // tells the keys: it does so once row 1 is complete and in order, and the sorted rows then
    // give the same keys.
    RecordsBuilder streamed(excel_folder, std::string(sheet_name), keys_known);
    bool in_order = true;
    workbook.read_cells(
        sheet_name, [&](const SharedStrings& strings) { streamed.share(strings.texts()); },
        [&](const SheetCell& cell) {
            if (in_order && streamed.follows(cell.position)) {
                streamed.add(cell);
            } else if (in_order) {
                in_order = false;
                streamed = RecordsBuilder(excel_folder, std::string(sheet_name));
            }
        });
    if (in_order) {
        return std::move(streamed).finish();
    }
    const XlsxSheet sheet = workbook.sheet(sheet_name);
    RecordsBuilder sorted(excel_folder, std::string(sheet_name));
    for (std::size_t row = 0; row < sheet.height(); ++row) {
        for (const auto& [column, value] : sheet.used_cells(row)) {
            sorted.add({{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)}, value});
        }
    }
    return std::move(sorted).finish();
}

}  // namespace quorvane
