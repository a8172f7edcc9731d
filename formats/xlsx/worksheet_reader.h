// Reads one worksheet part of an .xlsx package into an XlsxSheet. Internal to the .xlsx
// reader; any thread may call it on its own package.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/package/package.h"
#include "formats/xlsx/shared_strings.h"
#include "formats/xlsx/sheet.h"

namespace quorvane::xlsx {

// The cells of worksheet part `part`. A row without a number follows the row before it; a
// cell without a reference follows the cell before it in its row. Text cells may index
// `shared_strings`. Throws DamagedPackageError when the part is missing, not well-formed, or
// holds a value that is not what its cell type promises.
XlsxSheet read_worksheet(const Package& package, std::string_view part,
                         std::shared_ptr<const SharedStrings> shared_strings);

}  // namespace quorvane::xlsx
