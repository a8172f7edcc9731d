/*
 * Compares the identity of the file at each output path with those of the files to be spared, and
 * throws at the first match. The spared files are looked up once; then each record's name gives
 * its output path, and a path without an identity can match nothing.
 */
#include "merge/spared_inputs.h"

#include <optional>
#include <utility>

#include "formats/file_system.h"
#include "merge/output_naming.h"
#include "texts/messages.h"
#include "texts/texts.h"

namespace quorvane {

void ensure_outputs_spare(std::string_view word_path, const ReplaceDictList& records,
                          const std::vector<SparedFile>& spared)
{
    std::vector<std::pair<FileIdentity, const SparedFile*>> existing;
    for (const SparedFile& file : spared) {
        if (const auto identity = identity_of(file.path)) {
            existing.emplace_back(*identity, &file);
        }
    }
    if (existing.empty()) {
        return;
    }
    // Counts sheet rows: the header is row 1, so the first record is row 2. Skipped records are
    // counted too, which keeps later numbers right.
    std::size_t row = 1;
    for (const ReplaceDict& record : records) {
        ++row;
        const auto name_value = record.find(texts::kNameColumn);
        if (!name_value || !is_acceptable_name_value(*name_value)) {
            continue;
        }
        const std::string output = new_word(word_path, *name_value);
        const auto identity = identity_of(output);
        if (!identity) {
            continue;
        }
        for (const auto& [input, file] : existing) {
            if (*identity == input) {
                throw OutputReplacesInputError(texts::output_replaces_input(output, row, file->role, file->path));
            }
        }
    }
}

}  // namespace quorvane
