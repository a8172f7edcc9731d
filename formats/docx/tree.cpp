#include "formats/docx/tree.h"

#include <array>

namespace quorvane::docx {
namespace {

// Inline elements whose runs show as ordinary text. w:sdt itself holds w:sdtPr and
// w:sdtContent; only the latter is in this list, so a content control's properties are skipped.
constexpr std::array<std::string_view, 10> kRunWrappers = {"hyperlink", "ins", "moveTo",     "smartTag", "customXml",
                                                           "fldSimple", "sdt", "sdtContent", "dir",      "bdo"};

// Block-level wrappers that may stand around rows, cells or a cell's paragraphs.
constexpr std::array<std::string_view, 3> kBlockWrappers = {"sdt", "sdtContent", "customXml"};

template <std::size_t N>
bool is_one_of(pugi::xml_node node, std::string_view prefix, const std::array<std::string_view, N>& locals)
{
    for (const auto local : locals) {
        if (is_element(node, prefix, local)) {
            return true;
        }
    }
    return false;
}

// Collects, in document order, the children of `container` that `wanted` accepts, looking
// into each child that `see_through` accepts in its place. Walks by sibling and parent links
// instead of recursion: a template may nest wrappers tens of thousands deep, which no stack
// survives.
template <typename Wanted, typename SeeThrough>
void collect_through(pugi::xml_node container, Wanted wanted, SeeThrough see_through,
                     std::vector<pugi::xml_node>& found)
{
    pugi::xml_node node = container.first_child();
    while (node) {
        if (wanted(node)) {
            found.push_back(node);
        } else if (see_through(node) && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (!node.next_sibling() && node.parent() != container) {
            node = node.parent();
        }
        node = node.next_sibling();
    }
}

void collect_within(pugi::xml_node parent, std::string_view prefix, std::string_view wanted,
                    std::vector<pugi::xml_node>& found)
{
    collect_through(
        parent, [&](pugi::xml_node node) { return is_element(node, prefix, wanted); },
        [&](pugi::xml_node node) { return is_one_of(node, prefix, kBlockWrappers); }, found);
}

// The w:dataBinding of content control `control`, or an empty node.
pugi::xml_node binding_of(pugi::xml_node control)
{
    const auto prefix = tag_prefix_of(control);
    for (pugi::xml_node child = first_element(control); child; child = next_element(child)) {
        if (is_element(child, prefix, "sdtPr")) {
            for (pugi::xml_node property = first_element(child); property; property = next_element(property)) {
                if (is_element(property, prefix, "dataBinding")) {
                    return property;
                }
            }
            break;
        }
    }
    return {};
}

}  // namespace

std::string_view tag_prefix_of(pugi::xml_node element)
{
    const std::string_view name = element.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1);
}

bool is_element(pugi::xml_node node, std::string_view prefix, std::string_view local)
{
    if (node.type() != pugi::node_element) {
        return false;
    }
    // Compared in place: names are checked far too often to measure them first.
    const char* name = node.name();
    for (const char c : prefix) {
        if (*name++ != c) {
            return false;
        }
    }
    for (const char c : local) {
        if (*name++ != c) {
            return false;
        }
    }
    return *name == '\0';
}

pugi::xml_node first_element(pugi::xml_node parent)
{
    pugi::xml_node node = parent.first_child();
    return node.type() == pugi::node_element ? node : next_element(node);
}

pugi::xml_node last_element(pugi::xml_node parent)
{
    pugi::xml_node node = parent.last_child();
    while (node && node.type() != pugi::node_element) {
        node = node.previous_sibling();
    }
    return node;
}

pugi::xml_node next_element(pugi::xml_node node)
{
    node = node.next_sibling();
    while (node && node.type() != pugi::node_element) {
        node = node.next_sibling();
    }
    return node;
}

pugi::xml_node add_element(pugi::xml_node parent, std::string_view prefix, std::string_view local,
                           pugi::xml_node before)
{
    pugi::xml_node element =
        before ? parent.insert_child_before(pugi::node_element, before) : parent.append_child(pugi::node_element);
    std::string name;
    name.reserve(prefix.size() + local.size());
    name.append(prefix).append(local);
    element.set_name(name.c_str());
    return element;
}

void collect_runs(pugi::xml_node paragraph, std::vector<pugi::xml_node>& runs)
{
    const auto prefix = tag_prefix_of(paragraph);
    collect_through(
        paragraph, [&](pugi::xml_node node) { return is_element(node, prefix, "r"); },
        [&](pugi::xml_node node) { return is_one_of(node, prefix, kRunWrappers); }, runs);
}

void remove_element(pugi::xml_node element)
{
    // pugixml frees a subtree by recursion; taking it apart from its leaves up keeps the stack
    // flat however deep the element nests.
    pugi::xml_node node = element;
    for (;;) {
        while (node.first_child()) {
            node = node.first_child();
        }
        if (node == element) {
            break;
        }
        pugi::xml_node parent = node.parent();
        parent.remove_child(node);
        node = parent;
    }
    element.parent().remove_child(element);
}

void collect_cell_paragraphs(pugi::xml_node cell, std::vector<pugi::xml_node>& paragraphs)
{
    collect_within(cell, tag_prefix_of(cell), "p", paragraphs);
}

void collect_rows(pugi::xml_node table, std::vector<pugi::xml_node>& rows)
{
    collect_within(table, tag_prefix_of(table), "tr", rows);
}

void collect_cells(pugi::xml_node row, std::vector<pugi::xml_node>& cells)
{
    collect_within(row, tag_prefix_of(row), "tc", cells);
}

void collect_bound_controls(pugi::xml_node element, std::vector<pugi::xml_node>& controls)
{
    const auto prefix = tag_prefix_of(element);
    // Every element is looked into, bound controls too: controls nest, and each is judged on
    // its own.
    std::vector<pugi::xml_node> none;
    collect_through(
        element,
        [&](pugi::xml_node node) {
            if (is_element(node, prefix, "sdt") && binding_of(node)) {
                controls.push_back(node);
            }
            return false;
        },
        [](pugi::xml_node) { return true; }, none);
}

void unbind_control(pugi::xml_node control)
{
    if (const pugi::xml_node binding = binding_of(control)) {
        remove_element(binding);
    }
}

void unbind_controls_around(pugi::xml_node node)
{
    const auto prefix = tag_prefix_of(node);
    for (pugi::xml_node around = node.parent(); around; around = around.parent()) {
        if (is_element(around, prefix, "sdt")) {
            unbind_control(around);
        }
    }
}

}  // namespace quorvane::docx
