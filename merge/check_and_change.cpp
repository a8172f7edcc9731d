#include "merge/check_and_change.h"

#include <string>

#include "texts/texts.h"

namespace quorvane {
namespace {

// A run and a cell take keys the same way; `Target` is Run or Cell. Each key is tested
// against the text the earlier keys left, so after every replacement the text is searched
// again for the keys after it: one pass over the text finds the next key that occurs.
template <typename Target, typename TraceLine>
void apply_record(Target& target, const ReplaceDict& replace_dict, const LineSink& trace,
                  TraceLine trace_line)
{
    const KeySet& keys = replace_dict.keys();
    std::string text = target.text();
    for (std::size_t index = keys.first_occurring(text); index < keys.size();
         index = keys.first_occurring(text, index + 1)) {
        const std::string_view value = replace_dict.value(index);
        trace(trace_line(keys[index], value));
        target.replace_all(keys[index], value);
        text = target.text();
    }
}

}  // namespace

void change_run(Run& run, std::size_t run_number, const ReplaceDict& replace_dict,
                const LineSink& trace)
{
    apply_record(run, replace_dict, trace, [&](std::string_view key, std::string_view value) {
        return texts::run_trace_line(run_number, key, value);
    });
}

void change_cell(Cell& cell, std::size_t table_number, const ReplaceDict& replace_dict,
                 const LineSink& trace)
{
    apply_record(cell, replace_dict, trace, [&](std::string_view key, std::string_view value) {
        return texts::cell_trace_line(table_number, key, value);
    });
}

DocxDocument& check_and_change(DocxDocument& document, const ReplaceDict& replace_dict,
                               const LineSink& trace)
{
    for (const Paragraph& paragraph : document.body_paragraphs()) {
        std::vector<Run> runs = paragraph.runs();
        for (std::size_t index = 0; index < runs.size(); ++index) {
            change_run(runs[index], index + 1, replace_dict, trace);
        }
    }

    std::size_t table_number = 0;
    for (const Table& table : document.body_tables()) {
        ++table_number;
        trace(texts::table_scan_line(table_number));
        for (const Row& row : table.rows()) {
            for (Cell& cell : row.cells()) {
                change_cell(cell, table_number, replace_dict, trace);
            }
        }
    }
    return document;
}

}  // namespace quorvane
