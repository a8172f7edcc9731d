// Names of the parts inside a package: how zip entry names become part names, how
// relationship targets resolve to part names, and which names are refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The part name of a zip entry: "\" separators, as some writers store them, become "/".
std::string part_name_of_entry(std::string_view entry_name);

// Why a zip entry name is refused (absolute, a drive, or a ".." segment that would climb out
// of the package), or nullopt when the name is acceptable.
std::optional<std::string> refused_entry_name(std::string_view part_name);

// Whether two part names name the same part; part names ignore ASCII case.
bool same_part_name(std::string_view a, std::string_view b);

// The folder of a part, with its trailing "/" ("word/" for "word/document.xml"), or "".
std::string_view part_folder_of(std::string_view part);

// The part name a relationship target of `source_part` means: absolute targets start at the
// package root, relative ones at the source part's folder; "." and ".." are folded and "\"
// counts as "/". `source_part` "" stands for the package itself.
std::string resolve_target(std::string_view source_part, std::string_view target);

// The relationships part that describes `source_part` ("word/_rels/document.xml.rels");
// "_rels/.rels" for the package itself ("").
std::string relationships_part_of(std::string_view source_part);

}  // namespace quorvane
