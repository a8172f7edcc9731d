// The template's side of a check before a run: which keys of the table the run would miss in
// the template, where they stand instead, and which texts look like keys but are none; and the
// joins that mend the keys split across runs that look alike. Pure functions of the template's
// texts and the keys; any thread may call them.
#pragma once

#include <string>
#include <vector>

#include "formats/docx/run_join.h"
#include "formats/docx/template_texts.h"
#include "merge/check_findings.h"

namespace quorvane {

// In this order: for each key, each split occurrence in a body paragraph (SplitKey), each kind
// of place the run does not visit that holds it (KeyNotVisited), or KeyNowhere when it stands
// nowhere (the name column excepted: it names outputs and may stand nowhere); then the texts
// shaped like keys that are none (MarkerWithoutColumn).
std::vector<Finding> check_keys(const TemplateTexts& texts, const std::vector<std::string>& keys);

// One join for every split occurrence of a key that may be mended; none share a run.
std::vector<RunJoin> mending_joins(const TemplateTexts& texts, const std::vector<std::string>& keys);

}  // namespace quorvane
