// check_and_change: applies one replacement record to one open document, in place.
// Called on the batch run's thread; touches only the document and the trace sink.
#pragma once

#include "formats/docx/document.h"
#include "merge/line_sink.h"
#include "merge/replace_dict.h"

namespace quorvane {

// Two passes: the body paragraphs run by run, then the body tables cell by cell. For each run
// or cell the keys are tried in record order against its current text, so text produced by
// an earlier key is open to later keys. A key is found in a paragraph only when it lies
// wholly inside one run; in a cell the whole cell text is searched. Every replacement writes
// one trace line to `trace`.
DocxDocument& check_and_change(DocxDocument& document, const ReplaceDict& replace_dict,
                               const LineSink& trace);

// What check_and_change does to one run of a body paragraph (`run_number` is its place in its
// paragraph, from 1) and to one cell of body table `table_number` (from 1).
void change_run(Run& run, std::size_t run_number, const ReplaceDict& replace_dict,
                const LineSink& trace);
void change_cell(Cell& cell, std::size_t table_number, const ReplaceDict& replace_dict,
                 const LineSink& trace);

}  // namespace quorvane
