/*
 * Reads a zipped Office package into a map from part name to content and lists what is
 * inconsistent in it. Three independent passes over the map append to one list of messages: XML
 * syntax, content types, and relationships. The last two pass silently over XML that does not
 * parse, relying on the first to report it. An empty list means that no pass found a problem.
 */
#include "support/package_check.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>

#include "support/zip_fixture.h"

namespace quorvane::testing {
namespace {

constexpr std::string_view office_document_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Decodes once, from left to right: "a%20b" becomes "a b". A percent sign without two hex digits
// after it, as in "50%", is kept as it stands.
std::string percent_decoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The folder whose parts a .rels part describes: "word/_rels/document.xml.rels" describes
// "word/document.xml", so its targets resolve against "word/".
std::string source_folder(const std::string& rels_name)
{
    // For "_rels/.rels" the marker is at 0, so the folder is empty and targets resolve against the
    // package root.
    const auto marker = rels_name.rfind("_rels/");
    return rels_name.substr(0, marker);
}

// The part name a target means, with "." and ".." folded; empty when it leaves the package.
std::string resolved_target(const std::string& folder, const std::string& target)
{
    // A leading slash means the package root, so the folder is ignored. From "word/", the target
    // "../customXml/item1.xml" gives the pieces word, then none, then customXml and item1.xml, so
    // "customXml/item1.xml".
    const std::string joined = target.starts_with('/') ? target.substr(1) : folder + target;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= joined.size()) {
        // Without a further slash, min turns npos into the length, so the last piece runs to the
        // end; `start` then passes the end and the loop stops.
        const auto slash = std::min(joined.find('/', start), joined.size());
        const std::string piece = joined.substr(start, slash - start);
        if (piece == "..") {
            if (pieces.empty()) {
                return {};
            }
            pieces.pop_back();
        } else if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        start = slash + 1;
    }
    std::string name;
    for (const auto& piece : pieces) {
        name += (name.empty() ? "" : "/") + piece;
    }
    // Decoded only after splitting and folding, so an encoded slash does not divide a piece.
    return percent_decoded(name);
}

// Checks both directions: each Override must name a part that exists, and each part needs an
// Override or a Default for its extension. Names and extensions are compared in lower case, so
// case differences are not reported.
void check_content_types(const std::map<std::string, std::string>& parts, std::vector<std::string>& problems)
{
    const auto found = parts.find("[Content_Types].xml");
    if (found == parts.end()) {
        problems.push_back("[Content_Types].xml is missing");
        return;
    }
    pugi::xml_document types;
    if (!types.load_buffer(found->second.data(), found->second.size())) {
        return;  // reported with the other malformed parts
    }
    std::set<std::string> extensions;
    std::set<std::string> overridden;
    for (const auto& entry : types.document_element().children()) {
        if (std::string_view(entry.name()) == "Default") {
            extensions.insert(lower(entry.attribute("Extension").value()));
        } else if (std::string_view(entry.name()) == "Override") {
            const std::string part_name = entry.attribute("PartName").value();
            // PartName starts with a slash but the names in the map do not, so it is removed
            // before comparing.
            const std::string name = part_name.starts_with('/') ? part_name.substr(1) : part_name;
            overridden.insert(lower(name));
            const bool exists = std::any_of(parts.begin(), parts.end(),
                                            [&](const auto& part) { return lower(part.first) == lower(name); });
            if (!exists) {
                problems.push_back("[Content_Types].xml overrides missing part " + part_name);
            }
        }
    }
    for (const auto& [name, content] : parts) {
        // The content types part does not list itself, and a name ending in a slash is a folder
        // entry, not a part.
        if (name == "[Content_Types].xml" || name.ends_with('/')) {
            continue;
        }
        const auto dot = name.rfind('.');
        const auto slash = name.rfind('/');
        // The dot must come after the last slash: "a.b/part" has no extension, while "_rels/.rels"
        // has "rels".
        const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        const std::string extension = has_extension ? lower(name.substr(dot + 1)) : std::string();
        if (!overridden.contains(lower(name)) && !extensions.contains(extension)) {
            problems.push_back(name + " has no content type");
        }
    }
}

// Looks at the .rels parts of the whole package, not just the root one, and checks that each
// internal target is a part. Unlike the content types check, the lookup is case-sensitive. A
// missing root .rels is reported, and the others are still checked.
void check_relationships(const std::map<std::string, std::string>& parts, std::vector<std::string>& problems)
{
    if (!parts.contains("_rels/.rels")) {
        problems.push_back("_rels/.rels is missing");
    }
    for (const auto& [name, content] : parts) {
        if (!ends_with(name, ".rels")) {
            continue;
        }
        pugi::xml_document rels;
        if (!rels.load_buffer(content.data(), content.size())) {
            continue;
        }
        const std::string folder = source_folder(name);
        bool names_main_part = false;
        for (const auto& relationship : rels.document_element().children("Relationship")) {
            // External targets such as web addresses are not parts, so there is nothing to look
            // up.
            if (std::string_view(relationship.attribute("TargetMode").value()) == "External") {
                continue;
            }
            const std::string target = relationship.attribute("Target").value();
            const std::string part = resolved_target(folder, target);
            if (part.empty() || !parts.contains(part)) {
                problems.push_back(name + ": relationship " + relationship.attribute("Id").value() +
                                   " points to missing part " + target);
            }
            // Set even when the target is missing, so that a broken link to the main part is
            // reported as that and not also as a main part that is not named.
            if (relationship.attribute("Type").value() == office_document_type) {
                names_main_part = true;
            }
        }
        if (name == "_rels/.rels" && !names_main_part) {
            problems.push_back("_rels/.rels names no main part (officeDocument)");
        }
    }
}

// Parses only names ending in .xml or .rels, in any case, so images and other binary parts are
// passed over. The offset in the message is where pugixml stopped in the part's content.
void check_well_formed(const std::map<std::string, std::string>& parts, std::vector<std::string>& problems)
{
    for (const auto& [name, content] : parts) {
        if (!ends_with(lower(name), ".xml") && !ends_with(lower(name), ".rels")) {
            continue;
        }
        pugi::xml_document xml;
        const auto result = xml.load_buffer(content.data(), content.size());
        if (!result) {
            problems.push_back(name + " is not well-formed XML (" + result.description() + " at offset " +
                               std::to_string(result.offset) + ")");
        } else if (!xml.document_element()) {
            problems.push_back(name + " has no root element");
        }
    }
}

}  // namespace

std::vector<std::string> package_problems(const std::string& package_bytes)
{
    std::map<std::string, std::string> parts;
    try {
        parts = read_zip(package_bytes);
    } catch (const std::runtime_error& error) {
        return {std::string("not a readable zip package: ") + error.what()};
    }
    std::vector<std::string> problems;
    check_well_formed(parts, problems);
    check_content_types(parts, problems);
    check_relationships(parts, problems);
    return problems;
}

}  // namespace quorvane::testing
