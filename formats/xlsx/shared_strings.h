// The shared string table of an .xlsx workbook. Internal to the .xlsx reader; any thread may
// call it on its own package.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/package/package.h"

namespace quorvane {

// The text of every string item of the part `part`, in order, as string_item_text reads them.
// Throws DamagedPackageError when the part is missing or not well-formed.
std::vector<std::string> read_shared_strings(const Package& package, std::string_view part);

}  // namespace quorvane
