// What a text from the replacement table must be before it may go into a document: UTF-8,
// only characters XML 1.0 allows, and no longer than a spreadsheet cell can be. Pure
// function; any thread may call it.
#pragma once

#include <cstddef>
#include <string_view>

#include "formats/xlsx/cell_reference.h"
#include "merge/errors.h"

namespace quorvane {

// The longest text a cell holds, in UTF-16 code units as the spreadsheet counts them.
inline constexpr std::size_t kMaxCellCharacters = 32767;

// Throws RefusedValueError when `text`, read from the cell at `position` of sheet `sheet` of
// the workbook `file`, is not UTF-8, holds a character XML 1.0 forbids, or is longer than
// kMaxCellCharacters: "<file>: sheet "<sheet>" cell B3 <cause>".
void check_table_value(std::string_view text, std::string_view file, std::string_view sheet, CellPosition position);

}  // namespace quorvane
