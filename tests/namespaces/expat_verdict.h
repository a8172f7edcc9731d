// A second opinion on a part's XML from expat, a namespace-aware parser of its own: what a
// word processor's reader would say. Used to check outputs and to compare with XmlChecker.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::testing {

// Why expat, with namespace processing, refuses `xml`, or "" when it accepts it. Parts may
// hold no document type declaration and only UTF-8 or UTF-16, so expat is told to refuse
// those too.
std::string expat_refusal(std::string_view xml);

}  // namespace quorvane::testing
