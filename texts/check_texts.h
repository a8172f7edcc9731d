// The texts of a check before a run and of a mend of its template: one line per finding, in
// Chinese or in English as the user's language is. Constants and pure functions only, so any
// thread may use them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "texts/language.h"

namespace quorvane::texts {

// Where a text stands in a template, as a finding names it.
enum class PlaceName {
    BodyParagraph,
    BodyTable,
    Header,
    Footer,
    Footnote,
    Endnote,
    Comment,
    TextBox,
    NestedTable,
    AcrossCellParagraphs,
};

// Why a name cannot be part of a file name.
enum class NameReason { NotText, ControlCharacter, Separator, ForbiddenCharacter };

std::string place_name(Language language, PlaceName place, std::size_t paragraph);

std::string run_stops_line(Language language, std::string_view description);
std::string split_key_line(Language language, std::string_view key, std::size_t paragraph, bool mendable,
                           std::string_view around);
std::string key_not_visited_line(Language language, std::string_view key, std::string_view place);
std::string key_nowhere_line(Language language, std::string_view key);
std::string marker_without_column_line(Language language, std::string_view marker, std::string_view place);
std::string duplicate_name_line(Language language, std::string_view name, std::size_t row, std::size_t later_row);
std::string case_duplicate_name_line(Language language, std::string_view name, std::size_t row,
                                     std::string_view earlier_name, std::size_t earlier_row);
std::string empty_name_line(Language language, std::size_t row);
std::string refused_name_line(Language language, std::string_view name, std::size_t row, NameReason reason);
std::string long_output_path_line(Language language, std::size_t row, std::size_t units, std::string_view path);
std::string number_column_line(Language language, std::string_view key, std::size_t count, std::size_t row,
                               std::string_view example);
std::string output_in_use_line(Language language, std::size_t row, std::string_view path);

// A mend: where the mended copy went and how many keys it joined; that nothing could be mended.
std::string mended_line(Language language, std::string_view path, std::size_t joined);
std::string nothing_to_mend_line(Language language);

}  // namespace quorvane::texts
