#include "merge/check_and_change.h"

#include <string>

#include "texts/texts.h"

namespace quorvane {
namespace {

// A run and a cell take keys the same way; `Target` is Run or Cell.
template <typename Target, typename TraceLine>
void apply_record(Target& target, const ReplaceDict& replace_dict, const LineSink& trace,
                  TraceLine trace_line)
{
    std::string text = target.text();
    for (std::size_t index = 0; index < replace_dict.size(); ++index) {
        const std::string& key = replace_dict.key(index);
        // The empty text occurs everywhere; the table reader never yields it as a key.
        if (key.empty() || text.find(key) == std::string::npos) {
            continue;
        }
        const std::string& value = replace_dict.value(index);
        trace(trace_line(key, value));
        target.replace_all(key, value);
        text = target.text();
    }
}

}  // namespace

DocxDocument& check_and_change(DocxDocument& document, const ReplaceDict& replace_dict,
                               const LineSink& trace)
{
    for (const Paragraph& paragraph : document.body_paragraphs()) {
        std::vector<Run> runs = paragraph.runs();
        for (std::size_t index = 0; index < runs.size(); ++index) {
            apply_record(runs[index], replace_dict, trace,
                         [&](const std::string& key, const std::string& value) {
                             return texts::run_trace_line(index + 1, key, value);
                         });
        }
    }

    std::size_t table_number = 0;
    for (const Table& table : document.body_tables()) {
        ++table_number;
        trace(texts::table_scan_line(table_number));
        for (const Row& row : table.rows()) {
            for (Cell& cell : row.cells()) {
                apply_record(cell, replace_dict, trace,
                             [&](const std::string& key, const std::string& value) {
                                 return texts::cell_trace_line(table_number, key, value);
                             });
            }
        }
    }
    return document;
}

}  // namespace quorvane
