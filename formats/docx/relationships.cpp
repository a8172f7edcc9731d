/*
 * Works out which part another part points to, by reading the source part's relationships XML
 * afresh on each call. The name of that XML part is derived from the source's own name, the first
 * internal relationship of the wanted type is picked, and its target is folded into a name counted
 * from the package root. The result is only a name: nothing here checks that such a part exists.
 */
#include "formats/docx/relationships.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <vector>

#include "formats/docx/parts.h"
#include "formats/errors.h"

namespace quorvane {
namespace {

// The slash stays on, so "word/document.xml" gives "word/" and a part at the package root gives an
// empty view. The length of the folder is thus also where the file name starts, which
// relationships_part_of relies on.
std::string_view folder_of(std::string_view part)
{
    const auto slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

// The part name a relationship target means: absolute targets start at the package root,
// relative ones at the source part's folder; "." and ".." are folded.
std::string resolve_target(std::string_view folder, std::string_view target)
{
    std::string joined;
    if (target.starts_with('/')) {
        joined = target.substr(1);
    } else {
        joined.append(folder).append(target);
    }
    // The pieces are views into `joined`, which must stay unchanged until `name` has been built.
    std::vector<std::string_view> pieces;
    std::string_view rest = joined;
    while (!rest.empty()) {
        const auto slash = std::min(rest.find('/'), rest.size());
        const auto piece = rest.substr(0, slash);
        if (piece == "..") {
            // A ".." at the root has nothing to remove and is dropped: from "word/", "../../a.xml"
            // becomes "a.xml".
            if (!pieces.empty()) {
                pieces.pop_back();
            }
        } else if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        rest.remove_prefix(std::min(slash + 1, rest.size()));
    }
    std::string name;
    for (const auto piece : pieces) {
        if (!name.empty()) {
            name += '/';
        }
        name.append(piece);
    }
    return name;
}

}  // namespace

bool same_part_name(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many bytes of `b` as `a` has. The
    // bytes go in as unsigned char since std::tolower is undefined for negative values.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string relationships_part_of(std::string_view source_part)
{
    const auto folder = folder_of(source_part);
    // "word/document.xml" gives "word/_rels/document.xml.rels", and an empty source gives
    // "_rels/.rels".
    std::string name(folder);
    name.append("_rels/").append(source_part.substr(folder.size())).append(".rels");
    return name;
}

std::optional<std::string> related_part(const DocxParts& parts, std::string_view source_part,
                                        std::string_view type_name)
{
    const std::string rels_name = relationships_part_of(source_part);
    const auto rels = parts.read_part(rels_name);
    if (!rels) {
        return std::nullopt;
    }
    pugi::xml_document xml;
    const auto result = xml.load_buffer(rels->data(), rels->size());
    if (!result) {
        throw DamagedPackageError(parts.name + ": part " + rels_name + " is not well-formed XML (" +
                                  result.description() + " at offset " +
                                  std::to_string(result.offset) + ")");
    }
    for (const auto relationship : xml.document_element().children()) {
        const std::string_view type = relationship.attribute("Type").value();
        // The type must be strictly longer than the name, or the index of the slash would wrap
        // below zero. A missing TargetMode reads as empty and so counts as internal.
        if (type.size() > type_name.size() && type.ends_with(type_name) &&
            type[type.size() - type_name.size() - 1] == '/' &&
            std::string_view(relationship.attribute("TargetMode").value()) != "External") {
            return resolve_target(folder_of(source_part), relationship.attribute("Target").value());
        }
    }
    return std::nullopt;
}

}  // namespace quorvane
