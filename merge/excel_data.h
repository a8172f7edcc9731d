// getExcelData: the replacement table. Reads one sheet of an .xlsx workbook into one
// replacement record per data row. Stateless; any thread may call it, and nothing of the
// workbook is held after it returns.
#pragma once

#include <string>
#include <string_view>

#include "merge/replace_dict.h"

namespace quorvane {

// The records of sheet `sheet_name` (matched exactly) of the workbook at `excel_folder` (the
// workbook's path). Row 1 holds the keys; every row from row 2 to the last used row, blank
// rows included, gives one record, in row order. Several columns with the same key make one
// entry at the first column's place holding the last column's value; a column whose header
// cell is empty is left out. All records share one key list.
//
// Cell text: texts as they are; numbers by number_text; booleans "TRUE" or "FALSE"; errors
// their text ("#N/A"); empty cells the empty text. A formula cell gives its stored result.
//
// Throws what XlsxWorkbook throws: FileNotFoundError, FileAccessError, NotAPackageError,
// DamagedPackageError, SheetNotFoundError.
ReplaceDictList getExcelData(const std::string& excel_folder, std::string_view sheet_name);

}  // namespace quorvane
