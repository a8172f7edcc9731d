/*
 * Replaces the keys of one record in a document's runs and cells, tracing as it goes.
 * check_and_change hands visit_places three callbacks: those for runs and cells both end in the
 * shared apply_record, while the one for tables only traces. Nothing is kept between places, so
 * each run or cell starts again from the first key.
 */
#include "merge/check_and_change.h"

#include <string>

#include "formats/docx/places.h"
#include "texts/texts.h"

namespace quorvane {
namespace {

// A run and a cell take keys the same way; `Target` is Run or Cell.
template <typename Target>
void apply_record(Target& target, PreparedTemplate::PlaceKind kind, std::size_t number, const ReplaceDict& replace_dict,
                  const LineSink& trace)
{
    const KeySet& keys = replace_dict.keys();
    std::string text = target.text();
    // With keys A then B and values B then C, the text A becomes B at index 0 and C at index 1. In
    // the opposite key order it ends as B, because the search never goes back to an earlier index.
    for_each_key_taken(keys, text, [&](std::size_t index) {
        const std::string_view value = replace_dict.value(index);
        trace(replacement_trace_line(kind, number, keys[index], value));
        target.replace_all(keys[index], value);
        // The next search runs on this copy; without the refresh it would miss keys that the value
        // just brought in.
        text = target.text();
        return true;
    });
}

}  // namespace

std::string replacement_trace_line(PreparedTemplate::PlaceKind kind, std::size_t number, std::string_view key,
                                   std::string_view value)
{
    return kind == PreparedTemplate::PlaceKind::run ? texts::run_trace_line(number, key, value)
                                                    : texts::cell_trace_line(number, key, value);
}

void change_run(Run& run, std::size_t run_number, const ReplaceDict& replace_dict, const LineSink& trace)
{
    apply_record(run, PreparedTemplate::PlaceKind::run, run_number, replace_dict, trace);
}

void change_cell(Cell& cell, std::size_t table_number, const ReplaceDict& replace_dict, const LineSink& trace)
{
    apply_record(cell, PreparedTemplate::PlaceKind::cell, table_number, replace_dict, trace);
}

DocxDocument& check_and_change(DocxDocument& document, const ReplaceDict& replace_dict, const LineSink& trace)
{
    visit_places(
        document,
        {
            .run = [&](Run& run, std::size_t run_number) { change_run(run, run_number, replace_dict, trace); },
            .table = [&](std::size_t table_number) { trace(texts::table_scan_line(table_number)); },
            .cell = [&](Cell& cell, std::size_t table_number) { change_cell(cell, table_number, replace_dict, trace); },
        });
    return document;
}

}  // namespace quorvane
