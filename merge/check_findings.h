// What a check of a template and a table before a run finds: plain structs a driver prints and
// a window lists. Any thread may use its own copy.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "merge/output_naming.h"
#include "texts/check_texts.h"

namespace quorvane {

enum class FindingKind {
    // The run would stop before its first document; `text` is the run's own description.
    RunStops,
    // `key` stands in body paragraph `paragraph` but in no one run; `text` is the text around it.
    SplitKey,
    // `key` stands at `place`, which the run does not visit.
    KeyNotVisited,
    // `key` stands nowhere in the template.
    KeyNowhere,
    // `text` at `place` has the shape the keys share but is no key.
    MarkerWithoutColumn,
    // Row `row` and the later row `other_row` name the same output `key`.
    DuplicateName,
    // The same, but for letter case: one file where names ignore case.
    CaseDuplicateName,
    EmptyName,
    // The run stops at row `row`: `key` cannot be part of a file name; `text` says why.
    RefusedName,
    // Row `row`'s output `text` is longer than many Windows programs open.
    LongOutputPath,
    // Column `key` holds `count` numbers or dates, the first at `row` written as `text`.
    NumberColumn,
    // The output `text` of row `row` is open in another program.
    OutputInUse,
};

struct Finding {
    FindingKind kind;
    std::string key{};
    // Rows of the sheet, counted from 1 as the spreadsheet shows them; 0 where none.
    std::size_t row = 0;
    std::size_t other_row = 0;
    texts::PlaceName place = texts::PlaceName::BodyParagraph;
    // Counted from 1 among the body paragraphs; 0 where none.
    std::size_t paragraph = 0;
    // For a split key: whether the runs it spans differ only invisibly.
    std::optional<bool> mendable{};
    std::string text{};
    std::size_t count = 0;
    NameFault fault = NameFault::None;

    bool operator==(const Finding&) const = default;
};

// Whether a run with these findings would fail (RunStops, RefusedName) rather than go wrong.
bool run_would_fail(const std::vector<Finding>& findings);

}  // namespace quorvane
