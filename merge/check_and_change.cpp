#include "merge/check_and_change.h"

#include <string>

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

std::string run_trace_line(std::size_t run_number, std::string_view key, std::string_view value)
{
    std::string line = "//****//正在第" + std::to_string(run_number) + "行替换:";
    line.append(key).append("----->").append(value);
    return line;
}

std::string table_scan_line(std::size_t table_number)
{
    return "正在扫描第 " + std::to_string(table_number) + " 表格";
}

std::string cell_trace_line(std::size_t table_number, std::string_view key, std::string_view value)
{
    std::string line = "//****//正在第" + std::to_string(table_number) + "表格内替换:";
    line.append(key).append("----->").append(value);
    return line;
}

DocxDocument& check_and_change(DocxDocument& document, const ReplaceDict& replace_dict,
                               const LineSink& trace)
{
    for (const Paragraph& paragraph : document.body_paragraphs()) {
        std::vector<Run> runs = paragraph.runs();
        for (std::size_t index = 0; index < runs.size(); ++index) {
            apply_record(runs[index], replace_dict, trace,
                         [&](const std::string& key, const std::string& value) {
                             return run_trace_line(index + 1, key, value);
                         });
        }
    }

    std::size_t table_number = 0;
    for (const Table& table : document.body_tables()) {
        ++table_number;
        trace(table_scan_line(table_number));
        for (const Row& row : table.rows()) {
            for (Cell& cell : row.cells()) {
                apply_record(cell, replace_dict, trace,
                             [&](const std::string& key, const std::string& value) {
                                 return cell_trace_line(table_number, key, value);
                             });
            }
        }
    }
    return document;
}

}  // namespace quorvane
