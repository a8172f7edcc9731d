// getExcelData: the replacement table. Reads one sheet of an .xlsx workbook into one
// replacement record per data row. Stateless; any thread may call it, and nothing of the
// workbook is held after it returns but the shared strings the records' values lie in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "merge/errors.h"
#include "merge/replace_dict.h"

namespace quorvane {

// Bounds on what one table may give. Every record holds a value per key, so a few kilobytes of
// workbook that name row 1,048,576 under many headers, or that repeat one long shared text in
// every cell, would otherwise ask for gigabytes.
inline constexpr std::size_t kMaxTableValues = std::size_t{1} << 23;  // data rows x keys
inline constexpr std::size_t kMaxTableTextBytes = std::size_t{256} * 1024 * 1024;
inline constexpr const char* kMaxTableTextBytesText = "256 MiB";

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
// DamagedPackageError, SheetNotFoundError; TableTooLargeError beyond kMaxTableValues values or
// kMaxTableTextBytes of value text in all; and RefusedValueError for the first key or value,
// from the top, that no document can hold (see check_table_value).
ReplaceDictList getExcelData(const std::string& excel_folder, std::string_view sheet_name);
// The same, telling `keys_known` the keys as soon as row 1 has been read, while the rest of the
// sheet is still to come. It is told at most once, and may not be told: not for a table without
// data rows or without a header, nor when the sheet stores row 1 after other rows. A table that
// fails later has still told it. The records share the keys told, or keys equal to them when
// the sheet stores later rows out of order.
ReplaceDictList getExcelData(const std::string& excel_folder, std::string_view sheet_name,
                             const std::function<void(const ReplaceDict::Keys&)>& keys_known);

}  // namespace quorvane
