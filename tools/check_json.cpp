/*
 * Builds the JSON text by hand in one growing string. findings_json goes through the findings in
 * order, turns enum values into fixed names with the lookup functions, and quotes strings with
 * json_string. Several fields are written only when they hold something, so a reader of the output
 * has to treat them as optional.
 */
#include "tools/check_json.h"

#include <cstdio>
#include <string_view>

namespace quorvane::tools {
namespace {

// These names are what scripts match on, so changing one changes the output format. With no
// default case, a compiler can warn when a new kind is not handled here; such a kind would get an
// empty name.
std::string_view kind_name(FindingKind kind)
{
    switch (kind) {
    case FindingKind::RunStops:
        return "run_stops";
    case FindingKind::SplitKey:
        return "split_key";
    case FindingKind::KeyNotVisited:
        return "key_not_visited";
    case FindingKind::KeyNowhere:
        return "key_nowhere";
    case FindingKind::MarkerWithoutColumn:
        return "marker_without_column";
    case FindingKind::DuplicateName:
        return "duplicate_name";
    case FindingKind::CaseDuplicateName:
        return "case_duplicate_name";
    case FindingKind::EmptyName:
        return "empty_name";
    case FindingKind::RefusedName:
        return "refused_name";
    case FindingKind::LongOutputPath:
        return "long_output_path";
    case FindingKind::NumberColumn:
        return "number_column";
    case FindingKind::OutputInUse:
        return "output_in_use";
    }
    return {};
}

std::string_view place_name(texts::PlaceName place)
{
    switch (place) {
    case texts::PlaceName::BodyParagraph:
        return "body_paragraph";
    case texts::PlaceName::BodyTable:
        return "body_table";
    case texts::PlaceName::Header:
        return "header";
    case texts::PlaceName::Footer:
        return "footer";
    case texts::PlaceName::Footnote:
        return "footnote";
    case texts::PlaceName::Endnote:
        return "endnote";
    case texts::PlaceName::Comment:
        return "comment";
    case texts::PlaceName::TextBox:
        return "text_box";
    case texts::PlaceName::NestedTable:
        return "nested_table";
    case texts::PlaceName::AcrossCellParagraphs:
        return "across_cell_paragraphs";
    }
    return {};
}

// None has no name of its own; findings_json asks only when there is a fault.
std::string_view reason_name(NameFault fault)
{
    switch (fault) {
    case NameFault::None:
        return {};
    case NameFault::NotText:
        return "not_utf8";
    case NameFault::ControlCharacter:
        return "control_character";
    case NameFault::Separator:
        return "separator";
    case NameFault::ForbiddenCharacter:
        return "forbidden_character";
    }
    return {};
}

// The place enum has no case for "no place", so the finding's kind has to decide whether its place
// is written.
bool names_a_place(FindingKind kind)
{
    return kind == FindingKind::SplitKey || kind == FindingKind::KeyNotVisited ||
        kind == FindingKind::MarkerWithoutColumn;
}

// Returns the text with its surrounding quotes. Quotes, backslashes and control characters below
// 0x20 are escaped; other bytes are copied as they are, so UTF-8 text stays UTF-8.
std::string json_string(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            // The cast matters where char is signed: the UTF-8 byte 0xE6 would be -26 there, below
            // 0x20, and be escaped as a control character.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

}  // namespace

std::string findings_json(const std::vector<Finding>& findings)
{
    std::string json = "{\"findings\": [";
    for (std::size_t index = 0; index < findings.size(); ++index) {
        const Finding& finding = findings[index];
        // The comma goes before each object but the first, so none trails after the last.
        json += index == 0 ? "\n  {" : ",\n  {";
        json += "\"kind\": " + json_string(kind_name(finding.kind));
        // Only a RunStops finding drops an empty key; the other kinds write "key": "" so that the
        // field is there.
        if (!finding.key.empty() || finding.kind != FindingKind::RunStops) {
            json += ", \"key\": " + json_string(finding.key);
        }
        // Zero means the finding has no row; the other numeric fields below follow the same rule.
        if (finding.row != 0) {
            json += ", \"row\": " + std::to_string(finding.row);
        }
        if (finding.other_row != 0) {
            json += ", \"other_row\": " + std::to_string(finding.other_row);
        }
        if (names_a_place(finding.kind)) {
            json += ", \"place\": " + json_string(place_name(finding.place));
        }
        if (finding.paragraph != 0) {
            json += ", \"paragraph\": " + std::to_string(finding.paragraph);
        }
        // Tests whether the value is set, not whether it is true: a set false is written, an unset
        // one is left out.
        if (finding.mendable) {
            json += std::string(", \"mendable\": ") + (*finding.mendable ? "true" : "false");
        }
        if (finding.count != 0) {
            json += ", \"count\": " + std::to_string(finding.count);
        }
        if (finding.fault != NameFault::None) {
            json += ", \"reason\": " + json_string(reason_name(finding.fault));
        }
        if (!finding.text.empty()) {
            json += ", \"text\": " + json_string(finding.text);
        }
        json += "}";
    }
    // An empty list closes on the same line, as {"findings": []}.
    return json + (findings.empty() ? "]}\n" : "\n]}\n");
}

}  // namespace quorvane::tools
