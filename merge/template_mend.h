// The mend of a template: a copy in which every key of the table that an editor split across
// runs that look alike (see invisible_difference.h) stands in one run again, so that a run
// finds it. The template itself is never written. Any thread may call it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// Beside the template, ".已修复" before ".docx" (模板.docx → 模板.已修复.docx), so that the
// outputs of the copy are named as the template's are.
std::string mended_path(std::string_view word_path);

struct MendOutcome {
    // Where the copy went; empty when nothing could be mended and nothing was written.
    std::string path;
    std::size_t joined = 0;
};

// Reads the table at `excel_path` and the template at `word_path` as a run does (failing as it
// does), joins the mendable splits of the table's keys and writes the copy all or nothing to
// `output_path`, mended_path(word_path) when none is given. Throws MendedCopyExistsError when a
// file stands there already, and OutputReplacesInputError when it is the template or the table.
MendOutcome mend_template(const std::string& word_path, const std::string& excel_path,
                          const std::optional<std::string>& output_path);

}  // namespace quorvane
