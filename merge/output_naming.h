// Output naming of the batch run: where a record's document goes and what it is called.
// Pure functions of their inputs; any thread may call them.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Output naming. `save_word_path`: the template path's folder followed by "/", where both
// "/" and "\" separate. `word_folder_name`: the file name after the last "/", cut before its
// first ".". `new_word`: save_word_path + word_folder_name + "-" + name_value + ".docx".
std::string save_word_path(std::string_view template_path);
std::string word_folder_name(std::string_view template_path);
std::string new_word(std::string_view template_path, std::string_view name_value);

// Whether `name_value` may stand in an output file name: UTF-8 text with no "/" or "\", no
// control character (C0, DEL or C1), no line or paragraph separator (U+2028, U+2029), none of
// < > : " | ? *.
bool is_acceptable_name_value(std::string_view name_value);
// What makes a name value unacceptable.
enum class NameFault { None, NotText, ControlCharacter, Separator, ForbiddenCharacter };

// What refuses `name_value`, NameFault::None when it is acceptable.
NameFault name_fault(std::string_view name_value);

// `name_value` as a one-line description may show it: each control character and line or
// paragraph separator as "<U+000A>", each byte that is not UTF-8 as "<0xFF>".
std::string visible_name(std::string_view name_value);

}  // namespace quorvane
