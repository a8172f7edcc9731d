// Relationships between the parts of a package: which part a part points to by a given
// relationship type. Same thread rules as DocxDocument.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

struct DocxParts;

// The part that `source_part` points to by its first relationship whose type ends in
// "/" + `type_name` ("officeDocument", "styles"); `source_part` "" stands for the package
// itself (_rels/.rels). nullopt when the relationships part or the relationship is missing.
// Throws DamagedPackageError when the relationships part is not well-formed XML.
std::optional<std::string> related_part(const DocxParts& parts, std::string_view source_part,
                                        std::string_view type_name);

// The relationships part that describes `source_part` ("word/_rels/document.xml.rels").
std::string relationships_part_of(std::string_view source_part);

// Whether two part names name the same part; part names ignore ASCII case.
bool same_part_name(std::string_view a, std::string_view b);

}  // namespace quorvane
