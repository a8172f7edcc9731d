// A check's findings as one JSON document for scripts: {"findings": [...]}, each finding an
// object with stable English field names (kind, key, row, place, paragraph, mendable, text,
// and where they mean something other_row, count and reason). Pure; any thread may call it.
#pragma once

#include <string>
#include <vector>

#include "merge/check_findings.h"

namespace quorvane::tools {

std::string findings_json(const std::vector<Finding>& findings);

}  // namespace quorvane::tools
