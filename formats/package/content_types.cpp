/*
 * Finds a part's content type by parsing the package's type list afresh on each call and walking
 * its entries once. A matching Override ends the walk, while a Default is only remembered, since
 * an Override may still follow it.
 */
#include "formats/package/content_types.h"

#include <pugixml.hpp>

#include "formats/package/package.h"
#include "formats/package/part_name.h"
#include "formats/package/xml_part.h"

namespace quorvane {
namespace {

constexpr std::string_view kContentTypesPart = "[Content_Types].xml";

}  // namespace

std::string content_type_of(const Package& package, std::string_view part)
{
    pugi::xml_document xml;
    parse_part_xml(xml, package.read(kContentTypesPart), pugi::parse_default, package.name(), kContentTypesPart);
    // A dot counts only after the last slash: "word/a.xml" gives "xml", "a.b/c" gives no extension
    // and so can match no Default.
    const auto slash = part.rfind('/');
    const auto dot = part.rfind('.');
    const std::string_view extension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)
        ? part.substr(dot + 1)
        : std::string_view();
    std::string by_extension;
    for (const pugi::xml_node node : xml.document_element().children()) {
        const std::string_view kind = local_name(node);
        if (kind == "Override") {
            std::string_view name = node.attribute("PartName").value();
            // A leading "/" is dropped because part names in this layer are held without one.
            if (name.starts_with('/')) {
                name.remove_prefix(1);
            }
            if (same_part_name(name, part)) {
                return node.attribute("ContentType").value();
            }
        } else if (kind == "Default" && by_extension.empty() && !extension.empty() &&
                   same_part_name(node.attribute("Extension").value(), extension)) {
            by_extension = node.attribute("ContentType").value();
        }
    }
    return by_extension;
}

}  // namespace quorvane
