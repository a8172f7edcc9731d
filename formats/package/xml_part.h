// Parsing the XML parts of a package: one place that decides what a part must be before it is
// parsed, and one message when it is not. Any thread may call these on its own data.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace quorvane {

// Checks `xml`, the content of `part` of the package `file`, with XmlChecker and parses it
// into `document`. The in-place form parses `xml` where it stands, so it must outlive
// `document`. Throws DamagedPackageError:
// "<file>: part <part>: not well-formed XML (<what> at offset <n>)".
pugi::xml_parse_result parse_part_xml(pugi::xml_document& document, std::string_view xml,
                                      unsigned options, std::string_view file,
                                      std::string_view part);
pugi::xml_parse_result parse_part_xml_in_place(pugi::xml_document& document, std::string& xml,
                                               unsigned options, std::string_view file,
                                               std::string_view part);

// The name without its namespace prefix: "x:row" and "row" are both "row".
std::string_view without_prefix(std::string_view name);

// The failure for `result` at `offset_base` + its offset, in the shape above.
[[noreturn]] void fail_part_xml(std::string_view file, std::string_view part,
                                const pugi::xml_parse_result& result, std::size_t offset_base);

}  // namespace quorvane
