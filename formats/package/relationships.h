// Relationships between the parts of a package: which part a part points to, and by which
// type. Any thread may call these on its own data.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class Package;

struct Relationship {
    std::string id;
    std::string type;
    // The part the target names; empty for an external target (a web address, a file).
    std::string target_part;
};

// The relationships that `rels_xml`, the relationships part of `source_part`, holds.
// `source_part` "" stands for the package itself. Throws DamagedPackageError naming `file`
// and the relationships part when it is not well-formed XML.
std::vector<Relationship> parse_relationships(std::string_view rels_xml, std::string_view source_part,
                                              std::string_view file);

// The relationships of `source_part` in `package`; none when it has no relationships part.
std::vector<Relationship> relationships_of(const Package& package, std::string_view source_part);

// Whether `relationship` has the type whose last segment is `type_name` ("officeDocument",
// "styles", "sharedStrings"), whatever namespace (transitional or strict) it comes from.
bool has_type(const Relationship& relationship, std::string_view type_name);

// The target part of the first internal relationship of type `type_name`, or nullopt.
std::optional<std::string> related_part(const std::vector<Relationship>& relationships, std::string_view type_name);

// Whether the entry `part` is read as XML when it is checked: [Content_Types].xml, the
// relationships part of the package or of a part the package holds, and every part that a
// chain of relationships from the package reaches. Other entries, such as the "__MACOSX/._*"
// and ".DS_Store" files a Mac adds when it zips a folder, mean nothing to a reader and are
// kept as they are stored.
class ReadParts {
public:
    explicit ReadParts(const Package& package);
    bool contains(std::string_view part) const;

private:
    bool contains_reached(std::string_view part) const;

    const Package& package_;
    std::vector<std::string> reached_;
};

// The package's main part (word/document.xml, xl/workbook.xml, or wherever the package's own
// relationships put it). Throws DamagedPackageError when _rels/.rels is missing, names no
// main part, or names one the package does not hold.
std::string main_part_of(const Package& package);

}  // namespace quorvane
