/*
 * Tells findings that make a run fail from those it would survive; an empty list gives false.
 */
#include "merge/check_findings.h"

#include <algorithm>

namespace quorvane {

bool run_would_fail(const std::vector<Finding>& findings)
{
    return std::any_of(findings.begin(), findings.end(), [](const Finding& finding) {
        return finding.kind == FindingKind::RunStops || finding.kind == FindingKind::RefusedName;
    });
}

}  // namespace quorvane
