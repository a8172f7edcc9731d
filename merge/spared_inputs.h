// The files a batch run reads or appends to, which none of its outputs may replace: an output
// is renamed into place over whatever file has its name, so a table saved as 模板-数据.docx,
// or a log named like an output, would be lost without a word. Pure but for looking the files
// up; any thread may call it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "merge/errors.h"
#include "merge/replace_dict.h"
#include "texts/messages.h"

namespace quorvane {

struct SparedFile {
    // What the file is to the run, as the message names it.
    texts::InputRole role;
    std::string path;
};

// Throws OutputReplacesInputError, naming the output, its row and the file, when the output of
// a record of `records` would be one of `spared`: the same file, however the paths are written
// (links, letter case on Windows). Records without a name, or whose name is refused, are left
// to the run, which fails on them in its own words.
void ensure_outputs_spare(std::string_view word_path, const ReplaceDictList& records,
                          const std::vector<SparedFile>& spared);

}  // namespace quorvane
