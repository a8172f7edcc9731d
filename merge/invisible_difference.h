// Whether text moved from one run into a neighbouring run would look the same there: the rule
// by which a marker split across runs may be mended. Pure; any thread may call it.
//
// Two runs' formattings differ only invisibly for the characters moved when they are equal
// once these are left out: revision ids (attributes w:rsid*), w:noProof, the east-Asian hint
// (w:rFonts w:hint) unless a moved character is one the hint decides, and the slots of
// w:rFonts (ascii, hAnsi, eastAsia, cs and their themes) and of w:lang (val, eastAsia, bidi)
// that no moved character uses. Proofing marks (w:proofErr) stand between runs, not in them.
#pragma once

#include <string_view>
#include <vector>

#include "formats/docx/template_texts.h"

namespace quorvane {

// The formatting `moved_text` had (`from`) and would have after the move (`to`).
bool differ_only_invisibly(const std::vector<RunProperty>& from, const std::vector<RunProperty>& to,
                           std::string_view moved_text);

}  // namespace quorvane
