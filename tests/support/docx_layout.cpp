/*
 * Converts XML between a compact and an indented layout, and checks the element order of a main
 * part. Indenting scans the raw characters, so existing text and tags are copied unchanged and
 * only line breaks and spaces are added. Removing the indentation parses the XML with pugixml and
 * writes the tree out again, so the markup is normalised too. The order checks also walk a parsed
 * tree, and collect messages instead of stopping at the first.
 */
#include "support/docx_layout.h"

#include <pugixml.hpp>

#include <array>
#include <stdexcept>

#include "support/docx_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane::testing {
namespace {

// The end of the markup starting at `begin` ("<"): quotes may hold ">".
std::size_t end_of_markup(std::string_view xml, std::size_t begin)
{
    // A comment ends only at its closing mark, since quotes and ">" mean nothing inside it.
    if (xml.substr(begin).starts_with("<!--")) {
        return xml.find("-->", begin) + 3;
    }
    char quote = 0;
    for (std::size_t at = begin + 1; at < xml.size(); ++at) {
        if (quote != 0) {
            // Only the kind of quote that opened a value closes it, so an apostrophe within double
            // quotes is passed over.
            quote = xml[at] == quote ? 0 : quote;
        } else if (xml[at] == '"' || xml[at] == '\'') {
            quote = xml[at];
        } else if (xml[at] == '>') {
            return at + 1;
        }
    }
    throw std::invalid_argument("unclosed markup in fixture XML");
}

bool holds_text(std::string_view name)
{
    constexpr std::array<std::string_view, 4> text_elements = {"w:t", "w:delText", "w:instrText", "w:delInstrText"};
    for (const auto text_element : text_elements) {
        if (name == text_element) {
            return true;
        }
    }
    return false;
}

bool whitespace_only(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

// Leaves out text and other nodes, so that "first" and "last" in the order checks refer to
// elements alone.
std::vector<pugi::xml_node> elements_of(pugi::xml_node parent)
{
    std::vector<pugi::xml_node> elements;
    for (const pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element) {
            elements.push_back(child);
        }
    }
    return elements;
}

// Having no `name` at all is fine. A w:p that holds w:pPr, w:r, w:pPr gives two messages: w:pPr is
// element 3, and w:p holds 2 w:pPr.
void check_first_once(pugi::xml_node parent, std::string_view name, std::vector<std::string>& problems)
{
    const auto elements = elements_of(parent);
    std::size_t count = 0;
    for (std::size_t index = 0; index < elements.size(); ++index) {
        if (elements[index].name() != name) {
            continue;
        }
        ++count;
        if (index != 0) {
            problems.push_back(std::string(name) + " is element " + std::to_string(index + 1) + " of its " +
                               parent.name());
        }
    }
    if (count > 1) {
        problems.push_back(std::string(parent.name()) + " holds " + std::to_string(count) + " " + std::string(name));
    }
}

}  // namespace

const char* layout_name(Layout layout)
{
    return layout == Layout::compact ? "compact" : "indented";
}

// The tags must balance, or `depth` would fall below zero. An element that holds just one empty
// element becomes three lines, the middle one indented by two spaces.
std::string indented(std::string_view xml)
{
    std::string out;
    int depth = 0;
    std::size_t at = 0;
    // What the last piece was: a start tag, any other markup, or text.
    enum class Last { none, start_tag, markup, text } last = Last::none;
    while (at < xml.size()) {
        if (xml[at] != '<') {
            const std::size_t next = std::min(xml.find('<', at), xml.size());
            out.append(xml.substr(at, next - at));
            at = next;
            last = Last::text;
            continue;
        }
        const std::size_t end = end_of_markup(xml, at);
        const std::string_view tag = xml.substr(at, end - at);
        const bool is_end = tag.starts_with("</");
        const bool is_start = !is_end && !tag.starts_with("<?") && !tag.starts_with("<!") && !tag.ends_with("/>");
        if (is_end) {
            // Lowered before the line is written, so that an end tag lines up with its start tag;
            // a start tag raises the depth only after it is written.
            --depth;
        }
        const bool empty_element = last == Last::start_tag && is_end;
        // A break goes only between two pieces of markup. After text none is added, as it would
        // become part of the content, and an end tag right after its start tag stays on the same
        // line.
        if ((last == Last::start_tag || last == Last::markup) && !empty_element) {
            out += '\n';
            out.append(static_cast<std::size_t>(2 * depth), ' ');
        }
        out.append(tag);
        if (is_start) {
            ++depth;
        }
        last = is_start ? Last::start_tag : Last::markup;
        at = end;
    }
    return out;
}

std::string unindented(std::string_view xml)
{
    pugi::xml_document document;
    // parse_ws_pcdata keeps whitespace-only text, which pugixml drops by default, so that the
    // spaces of a w:t survive; parse_fragment allows input without a single root element.
    const auto parsed = document.load_buffer(xml.data(), xml.size(),
                                             pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment);
    if (!parsed) {
        throw std::invalid_argument(std::string("fixture XML does not parse: ") + parsed.description());
    }
    // An explicit stack, so nesting costs heap here and not call stack. The order of visits does
    // not matter, as each step removes only children of its own node.
    std::vector<pugi::xml_node> pending{document};
    while (!pending.empty()) {
        pugi::xml_node node = pending.back();
        pending.pop_back();
        for (pugi::xml_node child = node.first_child(); child;) {
            // Fetched before the child may be removed, since a removed node no longer leads to its
            // sibling.
            const pugi::xml_node next = child.next_sibling();
            if (child.type() == pugi::node_pcdata && !holds_text(node.name()) && whitespace_only(child.value())) {
                node.remove_child(child);
            } else if (child.type() == pugi::node_element) {
                pending.push_back(child);
            }
            child = next;
        }
    }
    StringWriter writer;
    // The parse flags above do not keep the input's declaration, and format_no_declaration stops
    // save from writing a default one.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
    return writer.text;
}

std::string make_docx_laid_out(std::string_view body_xml, Layout layout)
{
    auto parts = docx_parts(body_xml);
    if (layout == Layout::indented) {
        for (auto& [name, content] : parts) {
            if (name == "word/document.xml") {
                content = indented(content);
            }
        }
    }
    return make_zip(parts);
}

std::vector<std::string> order_problems(std::string_view document_xml)
{
    pugi::xml_document document;
    if (!document.load_buffer(document_xml.data(), document_xml.size())) {
        return {"the main part is not well-formed"};
    }
    std::vector<std::string> problems;
    // Selects elements at every depth, so paragraphs and tables nested in cells are checked as
    // well.
    for (const pugi::xpath_node found : document.select_nodes("//*")) {
        const pugi::xml_node element = found.node();
        const std::string_view name = element.name();
        if (name == "w:p") {
            check_first_once(element, "w:pPr", problems);
        } else if (name == "w:r") {
            check_first_once(element, "w:rPr", problems);
        } else if (name == "w:tbl") {
            check_first_once(element, "w:tblPr", problems);
        } else if (name == "w:tblPr") {
            check_first_once(element, "w:tblStyle", problems);
        } else if (name == "w:tc") {
            check_first_once(element, "w:tcPr", problems);
            const auto elements = elements_of(element);
            if (!elements.empty() && std::string_view(elements.back().name()) == "w:tbl") {
                problems.push_back("a w:tc ends with a table");
            }
        } else if (name == "w:body") {
            const auto elements = elements_of(element);
            for (std::size_t index = 0; index < elements.size(); ++index) {
                // Of two in one body, only the earlier is reported. A w:sectPr inside paragraph
                // properties is not a child of the body and is not looked at.
                if (std::string_view(elements[index].name()) == "w:sectPr" && index + 1 != elements.size()) {
                    problems.push_back("w:sectPr is not the last element of w:body");
                }
            }
        }
    }
    return problems;
}

}  // namespace quorvane::testing
