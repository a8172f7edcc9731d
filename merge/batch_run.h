// The batch run: one filled-in copy of the template per record of the replacement table,
// saved beside the template. Writes on the caller's thread while a worker fills the records
// ahead of it (FillingAhead); it never touches a window.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "merge/errors.h"
#include "merge/line_sink.h"
#include "merge/output_naming.h"
#include "merge/replace_dict.h"
#include "merge/spared_inputs.h"
#include "merge/template_cache.h"

namespace quorvane {

// Where a run's lines go, for callers that treat the diagnostic lines apart. The lines reach
// `paths` and `traces` in the order the one diagnostic stream has them.
struct BatchSinks {
    // The table's and the template's paths, then per record the folder and the output's path.
    LineSink paths;
    // The marker replacement's trace lines.
    LineSink traces;
    // When set, takes each record's trace lines at once instead of `traces`: each line
    // followed by a line feed, as a stream writes them.
    std::function<void(std::string_view lines)> trace_lines;
    LineSink run_log;
    // After each record's progress lines: how many records are done, of how many. May be empty.
    std::function<void(std::size_t done, std::size_t count)> progress;
    // Once the table is read: how many records the run has. May be empty.
    std::function<void(std::size_t count)> records;
    // After each record's document is written and before its progress lines: the document's
    // path and the record's row in the table. May be empty.
    std::function<void(const std::string& path, std::size_t row)> saved = {};
};

// func_start without the window: reads the table at `excel_path`, then for each record reads
// the template at `word_path` again, fills in the record (from the template as read once, while
// its bytes stay the same: filling_ahead.h), saves the output and writes the two progress lines
// to `run_log`. Paths and traces go to `diagnostics`.
// Before its last progress line the run makes its outputs durable on the disk; it has the disk
// write them in the background as it goes (FlushingBehind), so that little is left to wait for.
// A failure ends the run by an exception; outputs already saved stay, and no record after the
// one that failed is saved, though it may have been filled.
// Before the first output is written, the run ends with OutputReplacesInputError when an output
// would be the template, the table or one of `also_spared` (see spared_inputs.h).
// Two runs never write at the same time: a later run waits until the earlier one ends.
// `way` is how the copies are made; the programs take it from QUORVANE_PLAIN (fill_way_named).
void run_batch(const std::string& word_path, const std::string& excel_path, const LineSink& diagnostics,
               const LineSink& run_log);
void run_batch(const std::string& word_path, const std::string& excel_path, const BatchSinks& sinks,
               const std::vector<SparedFile>& also_spared = {}, FillWay way = FillWay::Spliced);

}  // namespace quorvane
