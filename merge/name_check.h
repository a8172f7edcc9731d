// The table's side of a check before a run: the outputs its names give. Pure functions of the
// template's path and the records; any thread may call them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "merge/check_findings.h"
#include "merge/replace_dict.h"

namespace quorvane {

// The longest whole path, in UTF-16 units, that every Windows program opens.
inline constexpr std::size_t kLongestUsualPath = 260;

// Row by row: an empty name (EmptyName), a name the run refuses (RefusedName), a name an
// earlier row already gave (DuplicateName) or gave but for letter case (CaseDuplicateName),
// an output path longer than kLongestUsualPath (LongOutputPath). Nothing for records without
// the name column.
std::vector<Finding> check_names(std::string_view word_path, const ReplaceDictList& records);

// Row by row, the outputs that already exist and that another program holds open: beside them
// stands the owner file a word processor keeps for an open document ("~$" and the name, with
// its first one or two characters left out when long; ".~lock." + name + "#"), or `held_open`
// says so. `exists` tells whether a file is there.
std::vector<Finding> outputs_in_use(std::string_view word_path, const ReplaceDictList& records,
                                    const std::function<bool(const std::string&)>& exists,
                                    const std::function<bool(const std::string&)>& held_open);

}  // namespace quorvane
