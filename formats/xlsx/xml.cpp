#include "formats/xlsx/xml.h"

#include <cstring>

namespace quorvane {
namespace {

// Escapes and line ends are resolved as XML requires; text that is only whitespace is kept
// where it is an element's whole content (a cell may hold just a space), and dropped where
// it only indents. No document type processing: nothing is expanded or fetched.
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute |
    pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

constexpr std::size_t kBatchBytes = 1 << 20;

[[noreturn]] void fail_parse(const XlsxPackage& package, std::string_view part,
                             const pugi::xml_parse_result& result, std::size_t offset_base)
{
    package.fail(part, std::string("not well-formed XML (") + result.description() +
                           " at offset " + std::to_string(offset_base + result.offset) + ")");
}

// Markup of a part as a flat sequence of tags, just enough to find element boundaries.
// pugixml checks everything else when the pieces are parsed.
class TagScanner {
public:
    enum class Kind { Start, End, Empty, Other };
    struct Tag {
        Kind kind = Kind::Other;
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string_view name;
    };

    TagScanner(const XlsxPackage& package, std::string_view part, std::string_view xml)
        : package_(package), part_(part), xml_(xml)
    {
    }

    // The next tag, or false at the end of the text.
    bool next(Tag& tag)
    {
        const std::size_t begin = xml_.find('<', position_);
        if (begin == std::string_view::npos) {
            position_ = xml_.size();
            return false;
        }
        tag = Tag{};
        tag.begin = begin;
        const std::string_view rest = xml_.substr(begin);
        if (rest.starts_with("<!--")) {
            tag.end = end_of(begin, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            tag.end = end_of(begin, "]]>");
        } else if (rest.starts_with("<?")) {
            tag.end = end_of(begin, "?>");
        } else if (rest.starts_with("<!")) {
            // Package parts may not carry a document type declaration.
            package_.fail(part_, "document type declarations are not allowed (offset " +
                                     std::to_string(begin) + ")");
        } else if (rest.starts_with("</")) {
            tag.kind = Kind::End;
            tag.end = end_of(begin, ">");
            tag.name = name_at(begin + 2);
        } else {
            tag.end = end_of_start_tag(begin);
            tag.kind = xml_[tag.end - 2] == '/' ? Kind::Empty : Kind::Start;
            tag.name = name_at(begin + 1);
        }
        position_ = tag.end;
        return true;
    }

    [[noreturn]] void fail(std::string_view cause) const
    {
        package_.fail(part_, "not well-formed XML (" + std::string(cause) + ")");
    }

private:
    std::size_t end_of(std::size_t begin, std::string_view terminator) const
    {
        const std::size_t found = xml_.find(terminator, begin + 1);
        if (found == std::string_view::npos) {
            fail("unclosed markup at offset " + std::to_string(begin));
        }
        return found + terminator.size();
    }

    // Attribute values may hold ">" in quotes.
    std::size_t end_of_start_tag(std::size_t begin) const
    {
        for (std::size_t at = begin + 1; at < xml_.size(); ++at) {
            const char c = xml_[at];
            if (c == '"' || c == '\'') {
                at = xml_.find(c, at + 1);
                if (at == std::string_view::npos) {
                    break;
                }
            } else if (c == '>') {
                return at + 1;
            }
        }
        fail("unclosed tag at offset " + std::to_string(begin));
    }

    std::string_view name_at(std::size_t begin) const
    {
        std::size_t end = begin;
        while (end < xml_.size() && std::strchr(" \t\r\n/>", xml_[end]) == nullptr) {
            ++end;
        }
        return xml_.substr(begin, end - begin);
    }

    const XlsxPackage& package_;
    std::string_view part_;
    std::string_view xml_;
    std::size_t position_ = 0;
};

std::string_view without_prefix(std::string_view name)
{
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void parse_batch(const XlsxPackage& package, std::string_view part, std::string& xml,
                 std::size_t begin, std::size_t end,
                 const std::function<void(const pugi::xml_node& batch)>& take_batch)
{
    if (begin == end) {
        return;
    }
    pugi::xml_document batch;
    const auto result = batch.load_buffer_inplace(xml.data() + begin, end - begin,
                                                  kParseOptions | pugi::parse_fragment,
                                                  pugi::encoding_utf8);
    if (!result) {
        fail_parse(package, part, result, begin);
    }
    take_batch(batch);
}

// Walks the content of a container element from `begin` (just after its start tag) and
// passes it on as ranges of whole child elements of about kBatchBytes each. Returns where
// the container's end tag begins.
template <typename TakeRange>
std::size_t parse_content(TagScanner& scanner, std::string_view container, std::size_t begin,
                          const TakeRange& take_range)
{
    TagScanner::Tag tag;
    int depth = 0;
    std::size_t batch_begin = begin;
    while (scanner.next(tag)) {
        if (tag.kind == TagScanner::Kind::Start) {
            ++depth;
        } else if (tag.kind == TagScanner::Kind::End) {
            if (depth == 0) {
                take_range(batch_begin, tag.begin);
                return tag.begin;
            }
            if (--depth == 0 && tag.end - batch_begin >= kBatchBytes) {
                take_range(batch_begin, tag.end);
                batch_begin = tag.end;
            }
        }
    }
    scanner.fail("the part ends inside <" + std::string(container) + ">");
}

}  // namespace

pugi::xml_document parse_part(const XlsxPackage& package, std::string_view part)
{
    const std::string xml = package.read_part(part);
    // The scan refuses a document type declaration, which pugixml would pass over quietly.
    TagScanner scanner(package, part, xml);
    TagScanner::Tag tag;
    while (scanner.next(tag)) {
    }
    pugi::xml_document document;
    const auto result = document.load_buffer(xml.data(), xml.size(), kParseOptions,
                                             pugi::encoding_utf8);
    if (!result) {
        fail_parse(package, part, result, 0);
    }
    return document;
}

void parse_in_batches(const XlsxPackage& package, std::string_view part, std::string& xml,
                      std::string_view container, int container_depth,
                      const std::function<void(const pugi::xml_node& batch)>& take_batch)
{
    TagScanner scanner(package, part, xml);
    TagScanner::Tag tag;
    int depth = 0;
    // The container's content, [content_begin, content_end), goes out in batches; the rest is
    // checked as one small document.
    std::size_t content_begin = xml.size();
    std::size_t content_end = xml.size();
    while (scanner.next(tag)) {
        const bool opens = tag.kind == TagScanner::Kind::Start || tag.kind == TagScanner::Kind::Empty;
        if (opens && depth == container_depth && without_prefix(tag.name) == container) {
            content_begin = tag.end;
            content_end = tag.kind == TagScanner::Kind::Start
                              ? parse_content(scanner, container, tag.end, [&](auto begin, auto end) {
                                    parse_batch(package, part, xml, begin, end, take_batch);
                                })
                              : tag.end;
            break;
        }
        if (tag.kind == TagScanner::Kind::Start) {
            ++depth;
        } else if (tag.kind == TagScanner::Kind::End) {
            --depth;
        }
    }

    std::string outer = xml.substr(0, content_begin);
    outer.append(xml, content_end);
    pugi::xml_document document;
    auto result =
        document.load_buffer(outer.data(), outer.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) {
        if (static_cast<std::size_t>(result.offset) >= content_begin) {
            result.offset += static_cast<std::ptrdiff_t>(content_end - content_begin);
        }
        fail_parse(package, part, result, 0);
    }
}

std::string_view local_name(const pugi::xml_node& node)
{
    return without_prefix(node.name());
}

std::string_view local_name(const pugi::xml_attribute& attribute)
{
    return without_prefix(attribute.name());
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
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (name == attribute.name()) {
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

std::string string_item_text(const pugi::xml_node& item)
{
    std::string text;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        const std::string_view name = local_name(child);
        if (name == "t") {
            text += text_of(child);
        } else if (name == "r") {
            text += text_of(child_named(child, "t"));
        }
    }
    return text;
}

}  // namespace quorvane
