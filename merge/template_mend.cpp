/*
 * Makes the mended copy in a fixed order: settle the target path, refuse it if it is taken, read
 * the table, read the template, find the joins, apply them in memory and write. The target is
 * checked before anything is read, and the write is the last step, so a throw on the way leaves no
 * copy behind. When there is nothing to join, the work ends early with an empty outcome.
 */
#include "merge/template_mend.h"

#include "formats/docx/document.h"
#include "formats/docx/run_join.h"
#include "formats/docx/template_texts.h"
#include "formats/file_system.h"
#include "merge/errors.h"
#include "merge/excel_data.h"
#include "merge/template_check.h"
#include "texts/messages.h"
#include "texts/texts.h"

namespace quorvane {

std::string mended_path(std::string_view word_path)
{
    constexpr std::string_view kEnding = ".docx";
    constexpr std::string_view kMended = ".已修复";
    const std::size_t slash = word_path.find_last_of("/\\");
    const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
    // The ending is matched by exact case: "A.DOCX" is kept whole and becomes "A.DOCX.已修复.docx".
    if (word_path.size() >= name_start + kEnding.size() && word_path.ends_with(kEnding)) {
        const std::string_view before = word_path.substr(0, word_path.size() - kEnding.size());
        return std::string(before).append(kMended).append(kEnding);
    }
    return std::string(word_path).append(kMended).append(kEnding);
}

MendOutcome mend_template(const std::string& word_path, const std::string& excel_path,
                          const std::optional<std::string>& output_path)
{
    const std::string target = output_path ? *output_path : mended_path(word_path);
    // Goes before the test for an existing file, which an input would meet too, so that the error
    // names the real conflict.
    for (const std::string& input : {word_path, excel_path}) {
        if (is_same_file(target, input)) {
            throw OutputReplacesInputError(texts::mended_copy_replaces_input(target));
        }
    }
    if (identity_of(target)) {
        throw MendedCopyExistsError(texts::mended_copy_exists(target));
    }
    const ReplaceDictList records = naming_file_when_memory_runs_out(
        excel_path, texts::FileAction::Read, [&] { return getExcelData(excel_path, texts::kSheetName); });
    DocxDocument document = naming_file_when_memory_runs_out(
        word_path, texts::FileAction::Read, [&] { return DocxDocument::from_bytes(read_file(word_path), word_path); });
    // The keys are those of the first record; front() needs one, so a table without records passes
    // an empty list.
    const std::vector<RunJoin> joins = mending_joins(
        template_texts(document), records.empty() ? std::vector<std::string>{} : records.front().keys().keys());
    if (joins.empty()) {
        return {};
    }
    join_runs(document, joins);
    write_file_atomically(target, document.to_bytes());
    return {target, joins.size()};
}

}  // namespace quorvane
