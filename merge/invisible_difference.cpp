/*
 * Decides whether characters would look the same under another run's formatting by comparing two
 * reduced property lists. The moved text is first turned into the set of font and language
 * attributes its characters draw on. Both lists are then stripped by that one set, freed of
 * revision ids and noProof, and sorted, so that plain equality gives the answer.
 */
#include "merge/invisible_difference.h"

#include <algorithm>
#include <set>
#include <string>

#include "formats/utf8.h"

namespace quorvane {
namespace {

// The font and language slot a character is laid out with, as word processors choose it.
enum class Slot { Ascii, HighAnsi, EastAsian, Complex };

// What no range claims is HighAnsi, so U+00E9 lands there. The ranges do not overlap, so the order
// of the tests does not change the result.
Slot slot_of(char32_t c)
{
    if (c < 0x80) {
        return Slot::Ascii;
    }
    const bool east_asian = (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) ||
        (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
    if (east_asian) {
        return Slot::EastAsian;
    }
    const bool complex = (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0DFF) || (c >= 0x0E00 && c <= 0x0EFF) ||
        (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
    return complex ? Slot::Complex : Slot::HighAnsi;
}

// The attributes of w:rFonts and w:lang that the moved characters are laid out with. A
// character of the high-ANSI slot takes the east-Asian font when the hint says so.
std::set<std::string> used_attributes(std::string_view text)
{
    std::set<std::string> used;
    for (std::size_t at = 0; at < text.size();) {
        const auto c = next_code_point(text, at);
        // A malformed byte adds no attribute; stepping over it keeps the loop moving.
        if (!c) {
            ++at;
            continue;
        }
        switch (slot_of(*c)) {
        case Slot::Ascii:
            used.insert({"rFonts ascii", "rFonts asciiTheme", "lang val"});
            break;
        case Slot::HighAnsi:
            // The hint can send such a character to the east-Asian font, so both fonts, both
            // languages and the hint itself have to match.
            used.insert({"rFonts hAnsi", "rFonts hAnsiTheme", "rFonts hint", "rFonts eastAsia", "rFonts eastAsiaTheme",
                         "lang val", "lang eastAsia"});
            break;
        case Slot::EastAsian:
            used.insert({"rFonts eastAsia", "rFonts eastAsiaTheme", "lang eastAsia"});
            break;
        case Slot::Complex:
            used.insert({"rFonts cs", "rFonts cstheme", "lang bidi"});
            break;
        }
    }
    return used;
}

bool is_slotted(std::string_view property)
{
    return property == "rFonts" || property == "lang";
}

// What of `properties` shows on the moved characters, in a form that compares.
std::vector<RunProperty> visible_part(const std::vector<RunProperty>& properties, const std::set<std::string>& used)
{
    std::vector<RunProperty> visible;
    for (const RunProperty& property : properties) {
        if (property.name == "noProof") {
            continue;
        }
        RunProperty kept{property.name, {}, property.inner};
        for (const auto& [name, value] : property.attributes) {
            if (name.starts_with("rsid")) {
                continue;
            }
            // For the moved text "A" the set lacks "rFonts cs", so a different cs font drops out
            // here, while a different ascii font stays and makes the runs differ.
            if (is_slotted(property.name) && !used.contains(property.name + " " + name)) {
                continue;
            }
            kept.attributes.emplace_back(name, value);
        }
        // A w:rFonts stripped bare must equal no w:rFonts at all, or a run that sets only unused
        // slots would count as different. Other properties stay even without attributes, since
        // their mere presence can format text, as w:b does.
        if (is_slotted(property.name) && kept.attributes.empty() && kept.inner.empty()) {
            continue;
        }
        visible.push_back(std::move(kept));
    }
    // The order in which a run lists differently named properties must not count as a difference.
    std::sort(visible.begin(), visible.end(),
              [](const RunProperty& a, const RunProperty& b) { return a.name < b.name; });
    return visible;
}

}  // namespace

bool differ_only_invisibly(const std::vector<RunProperty>& from, const std::vector<RunProperty>& to,
                           std::string_view moved_text)
{
    // An empty moved_text gives an empty set, and then no attribute of w:rFonts or w:lang is
    // compared.
    const std::set<std::string> used = used_attributes(moved_text);
    return visible_part(from, used) == visible_part(to, used);
}

}  // namespace quorvane
