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

    // A cell given twice keeps the value given last.
    void add(const SheetCell& cell);

    XlsxSheet finish() &&;

private:
    void store(CellPosition position, XlsxSheet::Stored stored, std::uint64_t payload);
    std::uint64_t own_text(std::string_view text);

    XlsxSheet sheet_;
    bool in_order_ = true;
};

}  // namespace quorvane
