// Columns whose numbers and dates a run writes as numbers ("300.0", "45413.0"): a check before
// a run names them, with the advice to store them as text. Pure function of the sheet; any
// thread may call it.
#pragma once

#include <vector>

#include "formats/xlsx/sheet.h"
#include "merge/check_findings.h"

namespace quorvane {

// One NumberColumn finding per column headed by a text that holds numbers (dates are numbers
// to a workbook) below row 1, in column order.
std::vector<Finding> check_numbers(const XlsxSheet& sheet);

}  // namespace quorvane
