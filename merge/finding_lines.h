// A check's findings as the lines a user reads, in the user's language. Pure; any thread may
// call it.
#pragma once

#include <string>

#include "merge/check_findings.h"
#include "texts/check_texts.h"

namespace quorvane {

std::string finding_line(const Finding& finding, texts::Language language);

}  // namespace quorvane
