/*
 * Gathers findings in one list by going through a run's early steps without writing. The table
 * comes first, because the later checks need its records: if it cannot be read, or has none, the
 * function returns at once. A naming failure or an unreadable template is noted and the checks go
 * on, so one call can report both.
 */
#include "merge/check_files.h"

#include <optional>

#include "formats/docx/document.h"
#include "formats/file_system.h"
#include "formats/xlsx/workbook.h"
#include "merge/excel_data.h"
#include "merge/name_check.h"
#include "merge/name_column.h"
#include "merge/number_check.h"
#include "merge/spared_inputs.h"
#include "merge/template_check.h"
#include "texts/texts.h"

namespace quorvane {
namespace {

Finding run_stops(const std::exception& failure)
{
    Finding finding{FindingKind::RunStops};
    finding.text = failure.what();
    return finding;
}

void append(std::vector<Finding>& findings, std::vector<Finding> more)
{
    findings.insert(findings.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

std::vector<Finding> check_files(const std::string& word_path, const std::string& excel_path)
{
    std::vector<Finding> findings;
    ReplaceDictList records;
    try {
        records = naming_file_when_memory_runs_out(excel_path, texts::FileAction::Read,
                                                   [&] { return getExcelData(excel_path, texts::kSheetName); });
    } catch (const Error& failure) {
        findings.push_back(run_stops(failure));
        return findings;
    }
    // A table without records makes the run end before it opens the template.
    if (records.empty()) {
        return findings;
    }
    try {
        // Called only for what it throws; the value is dropped. A throw here skips the check of
        // the outputs below, so this block adds at most one finding.
        name_value_of(records.front(), excel_path);
        ensure_outputs_spare(word_path, records,
                             {{texts::InputRole::Template, word_path}, {texts::InputRole::Table, excel_path}});
    } catch (const Error& failure) {
        findings.push_back(run_stops(failure));
    }
    std::optional<DocxDocument> document;
    try {
        document.emplace(naming_file_when_memory_runs_out(word_path, texts::FileAction::Read, [&] {
            return DocxDocument::from_bytes(read_file(word_path), word_path);
        }));
    } catch (const Error& failure) {
        findings.push_back(run_stops(failure));
    }
    // A template that did not open costs only the key check, as the checks below do without its
    // contents. The first record stands for all, since they share one key list.
    if (document) {
        append(findings, check_keys(template_texts(*document), records.front().keys().keys()));
    }
    append(findings, check_names(word_path, records));
    append(
        findings,
        outputs_in_use(
            word_path, records, [](const std::string& path) { return identity_of(path).has_value(); }, is_held_open));
    // Read again from the workbook, because the records hold every value as text and no longer
    // tell a number cell from a text cell.
    append(findings, check_numbers(XlsxWorkbook::open(excel_path).sheet(texts::kSheetName)));
    return findings;
}

}  // namespace quorvane
