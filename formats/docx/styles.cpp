/*
 * Turns the name of a table style into its id. The styles part is found through the main part's
 * relationships on first use and its parsed tree is kept in `styles`, so later calls only scan
 * that tree. A missing part and a missing style end in the same StyleNotFoundError.
 */
#include "formats/docx/parts.h"
#include "formats/docx/tree.h"
#include "formats/errors.h"
#include "formats/package/part_name.h"
#include "formats/package/relationships.h"
#include "formats/package/xml_part.h"

namespace quorvane::docx {

std::string DocxParts::table_style_id(std::string_view style_name)
{
    const auto not_found = [&] {
        return StyleNotFoundError(name + ": the document defines no table style named \"" + std::string(style_name) +
                                  "\"");
    };
    if (!styles) {
        const auto rels = read_part(relationships_part_of(main_part));
        const auto styles_part =
            rels ? related_part(parse_relationships(*rels, main_part, name), "styles") : std::nullopt;
        const auto bytes = styles_part ? read_part(*styles_part) : std::nullopt;
        if (!bytes) {
            throw not_found();
        }
        // The tree is built in a local and stored only once parsed, so a parse that throws leaves
        // `styles` null and the next call starts over.
        auto parsed = std::make_unique<pugi::xml_document>();
        parse_part_xml(*parsed, *bytes, pugi::parse_default, name, *styles_part);
        styles = std::move(parsed);
    }
    const pugi::xml_node root = styles->document_element();
    // Attribute names take the prefix of the root's own tag, colon included: "w:" gives "w:type",
    // "w:val" and "w:styleId". A document that uses another prefix is therefore read too.
    const std::string prefix(docx::tag_prefix_of(root));
    const std::string type = prefix + "type";
    const std::string value = prefix + "val";
    const std::string style_id = prefix + "styleId";
    // The type is checked before the name so that a style of another kind with the same name is
    // passed over. Names must match exactly, case included, and the first match wins.
    for (pugi::xml_node style = root.first_child(); style; style = style.next_sibling()) {
        if (!docx::is_element(style, prefix, "style") ||
            std::string_view(style.attribute(type.c_str()).value()) != "table") {
            continue;
        }
        for (pugi::xml_node child = style.first_child(); child; child = child.next_sibling()) {
            if (docx::is_element(child, prefix, "name") && child.attribute(value.c_str()).value() == style_name) {
                return style.attribute(style_id.c_str()).value();
            }
        }
    }
    throw not_found();
}

}  // namespace quorvane::docx
