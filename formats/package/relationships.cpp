/*
 * Reads which part of a package points to which, and works out from that where the main part is
 * and which entries are to be read as XML. Every lookup goes through relationships_of, which turns
 * a source part into the name of its relationships part, reads it and parses it into targets
 * already resolved to part names. ReadParts follows those targets from the package itself when it
 * is built, and later answers from the names it gathered then. It holds a reference to the
 * package, which must outlive it.
 */
#include "formats/package/relationships.h"

#include <algorithm>

#include <pugixml.hpp>

#include "formats/package/package.h"
#include "formats/package/part_name.h"
#include "formats/package/xml_part.h"
#include "texts/package_messages.h"

namespace quorvane {
namespace {

constexpr std::string_view kPackageRelationships = "_rels/.rels";

}  // namespace

std::vector<Relationship> parse_relationships(std::string_view rels_xml, std::string_view source_part,
                                              std::string_view file)
{
    pugi::xml_document xml;
    parse_part_xml(xml, rels_xml, pugi::parse_default, file, relationships_part_of(source_part));
    std::vector<Relationship> relationships;
    for (const pugi::xml_node node : xml.document_element().children()) {
        if (node.type() != pugi::node_element || local_name(node) != "Relationship") {
            continue;
        }
        Relationship relationship{node.attribute("Id").value(), node.attribute("Type").value(), {}};
        // A missing TargetMode reads as "" and so counts as internal. An external relationship
        // stays in the list, with an empty target.
        if (std::string_view(node.attribute("TargetMode").value()) != "External") {
            relationship.target_part = resolve_target(source_part, node.attribute("Target").value());
        }
        relationships.push_back(std::move(relationship));
    }
    return relationships;
}

std::vector<Relationship> relationships_of(const Package& package, std::string_view source_part)
{
    const auto xml = package.read_if_present(relationships_part_of(source_part));
    if (!xml) {
        return {};
    }
    return parse_relationships(*xml, source_part, package.name());
}

ReadParts::ReadParts(const Package& package) : package_(package)
{
    std::vector<std::string> waiting{""};
    while (!waiting.empty()) {
        // Moved out before pop_back, as the loop below pushes onto the same vector.
        const std::string source = std::move(waiting.back());
        waiting.pop_back();
        for (const Relationship& relationship : relationships_of(package, source)) {
            const std::string& target = relationship.target_part;
            // A part is entered in reached_ before it is read, so relationships that form a circle
            // still end.
            if (target.empty() || package.find(target) == nullptr || contains_reached(target)) {
                continue;
            }
            reached_.push_back(target);
            waiting.push_back(target);
        }
    }
}

bool ReadParts::contains_reached(std::string_view part) const
{
    return std::any_of(reached_.begin(), reached_.end(),
                       [&](const std::string& reached) { return same_part_name(reached, part); });
}

bool ReadParts::contains(std::string_view part) const
{
    if (same_part_name(part, "[Content_Types].xml") || contains_reached(part)) {
        return true;
    }
    // "<folder>/_rels/<name>.rels" describes "<folder>/<name>", "_rels/.rels" the package.
    const auto rels = part.rfind("_rels/");
    // For "word/_rels/document.xml.rels", rels is 5, and "word/" and "document.xml" join to
    // "word/document.xml". A folder such as "my_rels/" is refused, because no "/" stands before
    // "_rels/".
    if (rels == std::string_view::npos || !part.ends_with(".rels") || (rels > 0 && part[rels - 1] != '/')) {
        return false;
    }
    std::string source(part.substr(0, rels));
    source.append(part.substr(rels + 6, part.size() - rels - 6 - 5));
    return source.empty() || package_.find(source) != nullptr;
}

bool has_type(const Relationship& relationship, std::string_view type_name)
{
    const std::string_view type = relationship.type;
    // The type must be longer than the name, or the index of the "/" before it would wrap below
    // zero.
    return type.size() > type_name.size() && type.ends_with(type_name) &&
        type[type.size() - type_name.size() - 1] == '/';
}

std::optional<std::string> related_part(const std::vector<Relationship>& relationships, std::string_view type_name)
{
    for (const Relationship& relationship : relationships) {
        if (!relationship.target_part.empty() && has_type(relationship, type_name)) {
            return relationship.target_part;
        }
    }
    return std::nullopt;
}

std::string main_part_of(const Package& package)
{
    // Checked first because relationships_of returns an empty list for a missing part, which would
    // be reported as no main part.
    if (package.find(kPackageRelationships) == nullptr) {
        package.fail(kPackageRelationships, texts::zip_fault(texts::ZipFault::PartMissing));
    }
    const auto main_part = related_part(relationships_of(package, ""), "officeDocument");
    if (!main_part) {
        package.fail(kPackageRelationships, texts::no_main_part());
    }
    if (package.find(*main_part) == nullptr) {
        package.fail(*main_part, texts::zip_fault(texts::ZipFault::PartMissing));
    }
    return *main_part;
}

}  // namespace quorvane
