// check_and_change: applies one replacement record to one open document, in place.
// Called on the batch run's thread; touches only the document and the trace sink.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/docx/document.h"
#include "formats/docx/prepared_template.h"
#include "merge/line_sink.h"
#include "merge/replace_dict.h"

namespace quorvane {

// Two passes: the body paragraphs run by run, then the body tables cell by cell. For each run
// or cell the keys are tried in record order against its current text, so text produced by
// an earlier key is open to later keys. A key is found in a paragraph only when it lies
// wholly inside one run; in a cell the whole cell text is searched. Every replacement writes
// one trace line to `trace`.
DocxDocument& check_and_change(DocxDocument& document, const ReplaceDict& replace_dict, const LineSink& trace);

// What check_and_change does to one run of a body paragraph (`run_number` is its place in its
// paragraph, from 1) and to one cell of body table `table_number` (from 1).
void change_run(Run& run, std::size_t run_number, const ReplaceDict& replace_dict, const LineSink& trace);
void change_cell(Cell& cell, std::size_t table_number, const ReplaceDict& replace_dict, const LineSink& trace);

// The key loop of a run or a cell whose text is `text`: the keys are tried in record order,
// each against the text the earlier ones left, so one pass over the text finds the next key
// that occurs. `take(index)` replaces key `index`, which occurs, and leaves the place's new
// text in `text`; it may stop the loop by returning false. Returns whether the loop ran to
// its end. check_and_change runs it on the elements; a place's plan replays it on the text.
template <typename Take> bool for_each_key_taken(const KeySet& keys, std::string& text, Take&& take)
{
    for (std::size_t index = keys.first_occurring(text); index < keys.size();
         index = keys.first_occurring(text, index + 1)) {
        if (!take(index)) {
            return false;
        }
    }
    return true;
}

// The trace line of one replacement: in run `number` of a paragraph, or in body table `number`.
std::string replacement_trace_line(PreparedTemplate::PlaceKind kind, std::size_t number, std::string_view key,
                                   std::string_view value);

}  // namespace quorvane
