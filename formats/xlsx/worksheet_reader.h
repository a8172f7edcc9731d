// Reads one worksheet part of an .xlsx package cell by cell, as it unpacks. Internal to the
// .xlsx reader; any thread may call it on its own package.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/package/package.h"
#include "formats/xlsx/shared_strings.h"
#include "formats/xlsx/sheet.h"

namespace quorvane::xlsx {

using SheetCellSink = std::function<void(const SheetCell& cell)>;

// The shared strings that text cells may index.
struct SheetStrings {
    const SharedStrings& strings;
    // The table's part when the workbook names one that its package lacks, else empty: a cell
    // that indexes the strings then fails, naming that part as missing.
    std::string_view missing_part;
};

// Hands `take` every cell of worksheet part `part` that holds a value (XlsxSheet's rule), in
// the order the part stores them: unsorted, and a cell may come more than once. A row without
// a number follows the row before it; a cell without a reference follows the cell before it in
// its row. Throws DamagedPackageError when the part is missing, not well-formed, or holds a
// value that is not what its cell type promises.
void read_worksheet(const Package& package, std::string_view part, SheetStrings shared_strings,
                    const SheetCellSink& take);

}  // namespace quorvane::xlsx
