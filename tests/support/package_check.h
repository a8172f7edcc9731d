// Structural checks of an Office Open XML package (.docx or .xlsx), as a reader expects it:
// content types for every part, relationships that resolve, well-formed XML.
#pragma once

#include <string>
#include <vector>

namespace quorvane::testing {

// Human-readable descriptions of every structural problem of the package, empty when it is
// valid: the zip is readable; [Content_Types].xml is present and well formed, gives every
// part a content type and overrides only existing parts; _rels/.rels is present and names the
// main part (officeDocument); every internal relationship of every .rels part points to an
// existing part; every .xml and .rels part is well-formed XML.
std::vector<std::string> package_problems(const std::string& package_bytes);

}  // namespace quorvane::testing
