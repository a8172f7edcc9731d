// What the fuzz targets do with one input, shared with the regression test that replays every
// input a fuzz target once failed on. Any thread may call these on its own data.
#pragma once

#include <string>

#include "merge/replace_dict.h"

namespace quorvane::fuzzing {

// The sheet the table fuzz target reads, as a batch run reads it.
inline constexpr std::string_view kFuzzSheetName = "替换信息";

// The record the document fuzz target applies. Its keys occur in the seeds; its values hold
// a tab and a line feed, and one is empty.
const ReplaceDict& fuzz_record();

// Reads the table at `path` as a batch run does and returns its number of records. Throws
// what getExcelData throws.
std::size_t read_table(const std::string& path);

// Opens the document held in `bytes`, applies fuzz_record() and saves it to memory. Throws
// what opening the template throws. A document that is accepted must give an output that
// opens again, and a batch run's spliced copy must hold the same parts and give the same
// trace lines: otherwise throws std::logic_error, which no caller may take for bad input.
std::string fill_document(std::string bytes);

}  // namespace quorvane::fuzzing
