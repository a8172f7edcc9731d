// Parsing the XML parts of a package: one place that decides what a part must be before it is
// parsed, and one message when it is not. Any thread may call these on its own data.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// The most memory the tree of one whole part may take. A tree costs several times its text
// (a 6-byte "<w:p/>" is a 64-byte node), so a part far below kMaxPartBytes could otherwise
// need gigabytes.
constexpr std::size_t kMaxPartTreeBytes = std::size_t{512} * 1024 * 1024;
constexpr const char* kMaxPartTreeBytesText = "512 MiB";

// Holds the trees pugixml builds on this thread, while it lives, to kMaxPartTreeBytes in
// all: beyond it pugixml fails with status_out_of_memory, which fail_part_xml reports as the
// limit. One budget at a time on a thread.
class PartTreeBudget {
public:
    PartTreeBudget();
    ~PartTreeBudget();
    PartTreeBudget(const PartTreeBudget&) = delete;
    PartTreeBudget& operator=(const PartTreeBudget&) = delete;
};

// Checks `xml`, the content of `part` of the package `file`, with XmlChecker and parses it
// into `document` under a PartTreeBudget. The in-place form parses `xml` where it stands, so
// it must outlive `document`. Throws DamagedPackageError:
// "<file>: part <part>: not well-formed XML (<what> at offset <n>)", or when the tree would
// pass kMaxPartTreeBytes.
pugi::xml_parse_result parse_part_xml(pugi::xml_document& document, std::string_view xml, unsigned options,
                                      std::string_view file, std::string_view part);
pugi::xml_parse_result parse_part_xml_in_place(pugi::xml_document& document, std::string& xml, unsigned options,
                                               std::string_view file, std::string_view part);

// The name without its namespace prefix: "x:row" and "row" are both "row".
std::string_view local_name(std::string_view name);
std::string_view local_name(const pugi::xml_node& node);
std::string_view local_name(const pugi::xml_attribute& attribute);

// The failure for `result` at `offset_base` + its offset, in the shape above; the limit's
// failure when a PartTreeBudget ran out; std::bad_alloc when the machine's memory did.
[[noreturn]] void fail_part_xml(std::string_view file, std::string_view part, const pugi::xml_parse_result& result,
                                std::size_t offset_base);

}  // namespace quorvane
