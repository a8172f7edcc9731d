// The name value of a record: what names its output. Pure; any thread may call it.
#pragma once

#include <string>

#include "merge/replace_dict.h"

namespace quorvane {

// The record's value for the name column. Throws MissingNameColumnError naming the table at
// `excel_path` when the record has no such key.
std::string name_value_of(const ReplaceDict& record, const std::string& excel_path);

}  // namespace quorvane
