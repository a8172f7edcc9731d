#include "formats/docx/tree.h"

#include <array>

namespace quorvane::docx {
namespace {

// Inline elements whose runs show as ordinary text. w:sdt itself holds w:sdtPr and
// w:sdtContent; only the latter is in this list, so a content control's properties are skipped.
constexpr std::array<std::string_view, 10> run_wrappers = {
    "hyperlink", "ins", "moveTo", "smartTag", "customXml", "fldSimple", "sdt", "sdtContent", "dir", "bdo"};

// Block-level wrappers that may stand around rows, cells or a cell's paragraphs.
constexpr std::array<std::string_view, 3> block_wrappers = {"sdt", "sdtContent", "customXml"};

template <std::size_t N>
bool is_one_of(pugi::xml_node node, std::string_view prefix,
               const std::array<std::string_view, N>& locals)
{
    for (const auto local : locals) {
        if (is_element(node, prefix, local)) {
            return true;
        }
    }
    return false;
}

void collect_within(pugi::xml_node parent, std::string_view prefix, std::string_view wanted,
                    std::vector<pugi::xml_node>& found)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (is_element(child, prefix, wanted)) {
            found.push_back(child);
        } else if (is_one_of(child, prefix, block_wrappers)) {
            collect_within(child, prefix, wanted, found);
        }
    }
}

void collect_runs_within(pugi::xml_node parent, std::string_view prefix,
                         std::vector<pugi::xml_node>& runs)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (is_element(child, prefix, "r")) {
            runs.push_back(child);
        } else if (is_one_of(child, prefix, run_wrappers)) {
            collect_runs_within(child, prefix, runs);
        }
    }
}

}  // namespace

std::string_view prefix_of(pugi::xml_node element)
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

pugi::xml_node add_element(pugi::xml_node parent, std::string_view prefix, std::string_view local,
                           pugi::xml_node before)
{
    pugi::xml_node element = before ? parent.insert_child_before(pugi::node_element, before)
                                    : parent.append_child(pugi::node_element);
    std::string name;
    name.reserve(prefix.size() + local.size());
    name.append(prefix).append(local);
    element.set_name(name.c_str());
    return element;
}

void collect_runs(pugi::xml_node paragraph, std::vector<pugi::xml_node>& runs)
{
    collect_runs_within(paragraph, prefix_of(paragraph), runs);
}

void collect_cell_paragraphs(pugi::xml_node cell, std::vector<pugi::xml_node>& paragraphs)
{
    collect_within(cell, prefix_of(cell), "p", paragraphs);
}

void collect_rows(pugi::xml_node table, std::vector<pugi::xml_node>& rows)
{
    collect_within(table, prefix_of(table), "tr", rows);
}

void collect_cells(pugi::xml_node row, std::vector<pugi::xml_node>& cells)
{
    collect_within(row, prefix_of(row), "tc", cells);
}

}  // namespace quorvane::docx
