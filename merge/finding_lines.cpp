/*
 * Turns one Finding into the line the user reads, by handing it to the texts function that fits
 * its kind. The Finding fields change meaning from kind to kind, so each case passes on just those
 * its check filled in. name_check.cpp and number_check.cpp fill several of them; a change to the
 * filling there has to be matched by the arguments here.
 */
#include "merge/finding_lines.h"

namespace quorvane {
namespace {

texts::NameReason reason_of(NameFault fault)
{
    switch (fault) {
    case NameFault::NotText:
        return texts::NameReason::NotText;
    case NameFault::ControlCharacter:
        return texts::NameReason::ControlCharacter;
    case NameFault::Separator:
        return texts::NameReason::Separator;
    // A fault without a reason of its own reads as ForbiddenCharacter. None does not come from
    // check_names, which makes a RefusedName only for a real fault.
    case NameFault::None:
    case NameFault::ForbiddenCharacter:
        break;
    }
    return texts::NameReason::ForbiddenCharacter;
}

}  // namespace

std::string finding_line(const Finding& finding, texts::Language language)
{
    const std::string place = texts::place_name(language, finding.place, finding.paragraph);
    switch (finding.kind) {
    case FindingKind::RunStops:
        return texts::run_stops_line(language, finding.text);
    case FindingKind::SplitKey:
        // A mendable that was not set counts as not mendable.
        return texts::split_key_line(language, finding.key, finding.paragraph, finding.mendable.value_or(false),
                                     finding.text);
    case FindingKind::KeyNotVisited:
        return texts::key_not_visited_line(language, finding.key, place);
    case FindingKind::KeyNowhere:
        return texts::key_nowhere_line(language, finding.key);
    case FindingKind::MarkerWithoutColumn:
        return texts::marker_without_column_line(language, finding.text, place);
    case FindingKind::DuplicateName:
        // check_names puts the earlier row in row and the later one in other_row.
        return texts::duplicate_name_line(language, finding.key, finding.row, finding.other_row);
    case FindingKind::CaseDuplicateName:
        // key and other_row belong to the later spelling, text and row to the earlier one.
        return texts::case_duplicate_name_line(language, finding.key, finding.other_row, finding.text, finding.row);
    case FindingKind::EmptyName:
        return texts::empty_name_line(language, finding.row);
    case FindingKind::RefusedName:
        return texts::refused_name_line(language, finding.key, finding.row, reason_of(finding.fault));
    case FindingKind::LongOutputPath:
        return texts::long_output_path_line(language, finding.row, finding.count, finding.text);
    case FindingKind::NumberColumn:
        // count is how many cells hold numbers; row and text tell of the first of them.
        return texts::number_column_line(language, finding.key, finding.count, finding.row, finding.text);
    case FindingKind::OutputInUse:
        return texts::output_in_use_line(language, finding.row, finding.text);
    }
    return {};
}

}  // namespace quorvane
