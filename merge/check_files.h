// A check before a run: reads the template and the table as a run would and says what the run
// would miss or where it would fail, writing nothing at all. Reads files only; any thread may
// call it, and it shares nothing with a run.
#pragma once

#include <string>
#include <vector>

#include "merge/check_findings.h"

namespace quorvane {

// The findings in the order a user meets them: what would stop the run (the failure the run
// would report first, in its words, RunStops), then the keys (template_check.h), the names
// and the outputs in use (name_check.h), and the columns of numbers (number_check.h).
std::vector<Finding> check_files(const std::string& word_path, const std::string& excel_path);

}  // namespace quorvane
