// Joining neighbouring runs of a body paragraph into one, for a template whose marker an
// editor split across runs that look alike. Same thread rules as DocxDocument.
#pragma once

#include <cstddef>
#include <vector>

#include "formats/docx/document.h"

namespace quorvane {

// Runs `first_run` to `last_run` (counted from 0 as Paragraph::runs gives them) of body
// paragraph `paragraph` (counted from 0 as DocxDocument::body_paragraphs gives them): the
// runs between and the first `bytes_of_last` bytes of the last run's text go to the end of the
// first run's text, taking its formatting. The caller has made sure the runs hold only text
// and stand side by side, with nothing but proofing marks between them.
struct RunJoin {
    std::size_t paragraph;
    std::size_t first_run;
    std::size_t last_run;
    std::size_t bytes_of_last;

    bool operator==(const RunJoin&) const = default;
};

// Applies `joins`, which must not share a run. A run left without text is removed; proofing
// marks stay where they stood.
void join_runs(DocxDocument& document, const std::vector<RunJoin>& joins);

}  // namespace quorvane
