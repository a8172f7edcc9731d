// Collects a worksheet's cells as the reader meets them, in any order, into an XlsxSheet.
// Internal to the .xlsx reader; one thread builds one sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/xlsx/cell_reference.h"
#include "formats/xlsx/shared_strings.h"
#include "formats/xlsx/sheet.h"

namespace quorvane {

class XlsxSheetBuilder {
public:
    explicit XlsxSheetBuilder(std::shared_ptr<const SharedStrings> shared_strings);

    // A cell given twice keeps the value given last. Empty texts are no value and are left out.
    void add_number(xlsx::CellPosition position, double number);
    void add_boolean(xlsx::CellPosition position, bool value);
    void add_text(xlsx::CellPosition position, std::string_view text);
    void add_error(xlsx::CellPosition position, std::string_view text);
    // `index` must lie inside the shared string table.
    void add_shared_text(xlsx::CellPosition position, std::uint32_t index);

    XlsxSheet finish() &&;

private:
    void add(xlsx::CellPosition position, XlsxSheet::Stored stored, std::uint64_t payload);
    std::uint64_t own_text(std::string_view text);

    XlsxSheet sheet_;
    bool in_order_ = true;
};

}  // namespace quorvane
