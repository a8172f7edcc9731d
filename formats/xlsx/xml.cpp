#include "formats/xlsx/xml.h"

#include <cstring>
#include <optional>

#include "formats/package/xml_part.h"
#include "formats/xlsx/batches_ahead.h"
#include "formats/xlsx/string_escapes.h"

namespace quorvane::xlsx {
namespace {

// Escapes and line ends are resolved as XML requires; text that is only whitespace is kept
// where it is an element's whole content (a cell may hold just a space), and dropped where
// it only indents. No document type processing: nothing is expanded or fetched.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
    pugi::parse_wconv_attribute | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

}  // namespace

pugi::xml_document parse_part(const Package& package, std::string_view part)
{
    pugi::xml_document document;
    parse_in_batches(package, part, "", 0, {}, &document);
    return document;
}

void parse_in_batches(const Package& package, std::string_view part, std::string_view container, int container_depth,
                      const std::function<void(const pugi::xml_node& batch)>& take_batch, pugi::xml_document* outer,
                      const std::function<bool(std::string_view text)>& read_text)
{
    BatchesAhead batches(package, part, container, container_depth);
    while (std::optional<TextBatch> batch = batches.next()) {
        if (!read_text || !read_text(batch->text)) {
            pugi::xml_document document;
            const PartTreeBudget budget;
            const auto result = document.load_buffer_inplace(batch->text.data(), batch->text.size(),
                                                             kParseOptions | pugi::parse_fragment, pugi::encoding_utf8);
            if (!result) {
                fail_part_xml(package.name(), part, result, batch->offset);
            }
            take_batch(document);
        }
        batches.give_back(std::move(batch->text));
    }
    const OutsideText outside = batches.outside();
    pugi::xml_document rest;
    pugi::xml_document& document = outer != nullptr ? *outer : rest;
    const PartTreeBudget budget;
    auto result = document.load_buffer(outside.text.data(), outside.text.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) {
        // Offsets count in the whole part, the container's content included.
        if (static_cast<std::size_t>(result.offset) >= outside.content_begin) {
            result.offset += static_cast<std::ptrdiff_t>(outside.content_end - outside.content_begin);
        }
        fail_part_xml(package.name(), part, result, 0);
    }
}

pugi::xml_node child_named(const pugi::xml_node& node, std::string_view name)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && local_name(child) == name) {
            return child;
        }
    }
    return {};
}

const char* attribute_value(const pugi::xml_node& node, std::string_view name)
{
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        // Compared without measuring the attribute's name first.
        const char* candidate = attribute.name();
        if (std::strncmp(candidate, name.data(), name.size()) == 0 && candidate[name.size()] == '\0') {
            return attribute.value();
        }
    }
    return nullptr;
}

std::string text_of(const pugi::xml_node& element)
{
    // Parsing embeds the first piece of text in the element; later pieces (after a comment or
    // around a CDATA section) are child nodes.
    std::string text = element.value();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

namespace {

// Escapes are decoded in an element's whole text; most elements hold one piece, read where it
// stands.
void append_decoded_text_of(const pugi::xml_node& element, std::string& text)
{
    if (!element.first_child()) {
        decode_string_escapes(element.value(), text);
    } else {
        decode_string_escapes(text_of(element), text);
    }
}

}  // namespace

void string_item_text(const pugi::xml_node& item, std::string& text)
{
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        const std::string_view name = local_name(child);
        if (name == "t") {
            append_decoded_text_of(child, text);
        } else if (name == "r") {
            append_decoded_text_of(child_named(child, "t"), text);
        }
    }
}

}  // namespace quorvane::xlsx
