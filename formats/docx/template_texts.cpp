/*
 * Copies a template's texts out of its tree into plain strings, sorted by where they stand. Body
 * paragraphs are split into runs, each with its formatting and its fitness for joining; table
 * cells are taken whole, with extra readings of their paragraphs and nested tables. Text boxes and
 * related parts are gathered paragraph by paragraph at any depth. The result holds no nodes, so
 * later changes to the document do not show in it.
 */
#include "formats/docx/template_texts.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "formats/docx/parts.h"
#include "formats/docx/text_map.h"
#include "formats/docx/tree.h"
#include "formats/package/relationships.h"
#include "formats/package/xml_part.h"

namespace quorvane {
namespace {

using docx::TreeAccess;

// Run texts are joined with nothing between them, so a marker split across runs reads as one
// piece.
std::string paragraph_text(pugi::xml_node paragraph)
{
    std::vector<pugi::xml_node> runs;
    docx::collect_runs(paragraph, runs);
    std::string text;
    for (const auto run : runs) {
        text += docx::run_text(run);
    }
    return text;
}

// The elements of local name `local` inside `root` at any depth, in document order.
std::vector<pugi::xml_node> descendants_named(pugi::xml_node root, std::string_view local)
{
    std::vector<pugi::xml_node> found;
    // The walk follows parent and sibling links instead of recursing, so deep nesting costs no
    // stack. A match is entered like any other node, so matches inside it are found as well, after
    // it.
    for (pugi::xml_node node = root.first_child(); node;) {
        if (node.type() == pugi::node_element && local_name(node) == local) {
            found.push_back(node);
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // At the end of a branch, climb to the nearest ancestor with a next sibling. Stopping at
        // `root` keeps the walk from running on into what follows it.
        while (node && node != root && !node.next_sibling()) {
            node = node.parent();
        }
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
    return found;
}

void add_paragraphs(pugi::xml_node root, std::vector<std::string>& texts)
{
    for (const auto paragraph : descendants_named(root, "p")) {
        texts.push_back(paragraph_text(paragraph));
    }
}

// Two runs compare equal here only if they list the same properties in the same order. Names are
// taken without their prefix.
std::vector<RunProperty> properties_of(pugi::xml_node run)
{
    std::vector<RunProperty> properties;
    for (pugi::xml_node child = docx::first_element(run); child; child = docx::next_element(child)) {
        if (local_name(child) != "rPr") {
            continue;
        }
        for (pugi::xml_node property = docx::first_element(child); property; property = docx::next_element(property)) {
            RunProperty entry{std::string(local_name(property)), {}, {}};
            for (const auto attribute : property.attributes()) {
                entry.attributes.emplace_back(std::string(local_name(attribute)), attribute.value());
            }
            // Sorting makes the order in which attributes were written irrelevant to the
            // comparison.
            std::sort(entry.attributes.begin(), entry.attributes.end());
            std::ostringstream inner;
            for (const auto grandchild : property.children()) {
                // Raw printing adds no indentation or line breaks, so depth in the tree does not
                // affect the comparison.
                grandchild.print(inner, "", pugi::format_raw);
            }
            entry.inner = inner.str();
            properties.push_back(std::move(entry));
        }
    }
    return properties;
}

// A tab, break or drawing in the run makes this false, while a run with no child elements passes.
bool holds_only_text(pugi::xml_node run)
{
    for (pugi::xml_node child = docx::first_element(run); child; child = docx::next_element(child)) {
        const auto local = local_name(child);
        if (local != "rPr" && local != "t") {
            return false;
        }
    }
    return true;
}

// The first run of a paragraph comes with a null `previous` and touches nothing. Runs under
// different parents do not touch either, even when their texts follow one another.
bool touches(pugi::xml_node previous, pugi::xml_node run)
{
    if (!previous || previous.parent() != run.parent()) {
        return false;
    }
    for (pugi::xml_node between = docx::next_element(previous); between != run; between = docx::next_element(between)) {
        // The null check ends the walk at the last sibling when `run` does not come after
        // `previous`. Any element but a proofing mark, such as a bookmark, separates the runs.
        if (!between || local_name(between) != "proofErr") {
            return false;
        }
    }
    return true;
}

BodyParagraphRuns runs_of(pugi::xml_node paragraph)
{
    std::vector<pugi::xml_node> runs;
    docx::collect_runs(paragraph, runs);
    BodyParagraphRuns pieces;
    pugi::xml_node previous;
    for (const auto run : runs) {
        pieces.runs.push_back({docx::run_text(run), properties_of(run), holds_only_text(run), touches(previous, run)});
        previous = run;
    }
    return pieces;
}

void add_cell(pugi::xml_node cell, TemplateTexts& texts)
{
    texts.body_cells.push_back(docx::cell_text(cell));
    std::vector<pugi::xml_node> paragraphs;
    docx::collect_cell_paragraphs(cell, paragraphs);
    // The cell's own text has a line feed between paragraphs, so a marker broken over two reads
    // "{{na\nme}}" there. Joined without it, the same cell gives "{{name}}". With a single
    // paragraph the two readings would be the same, so nothing is added.
    if (paragraphs.size() > 1) {
        std::string joined;
        for (const auto paragraph : paragraphs) {
            joined += paragraph_text(paragraph);
        }
        texts.cell_paragraphs.push_back(joined);
    }
    for (const auto nested : descendants_named(cell, "tbl")) {
        for (const auto nested_cell : descendants_named(nested, "tc")) {
            texts.nested_tables.push_back(docx::cell_text(nested_cell));
        }
    }
}

// The parts the main part points to whose paragraphs the run never reads.
void add_related_parts(const docx::DocxParts& parts, TemplateTexts& texts)
{
    // Without a package there are no relationships to follow, and these lists stay empty.
    if (!parts.package) {
        return;
    }
    const std::pair<std::string_view, std::vector<std::string>*> kinds[] = {
        {"header", &texts.headers},    {"footer", &texts.footers},    {"footnotes", &texts.footnotes},
        {"endnotes", &texts.endnotes}, {"comments", &texts.comments},
    };
    // Several parts of one kind, such as three headers, add to the same list in the order of their
    // relationships. This call stands outside the try below, so an Error from it reaches the
    // caller.
    for (const Relationship& relationship : relationships_of(*parts.package, parts.main_part)) {
        for (const auto& [type_name, place] : kinds) {
            if (!has_type(relationship, type_name)) {
                continue;
            }
            // A part the run never reads cannot make it fail, so a broken one holds no text here.
            try {
                const auto xml = parts.read_part(relationship.target_part);
                if (!xml) {
                    continue;
                }
                pugi::xml_document part;
                // Parsing finishes before any paragraph is added, so a part that fails to parse
                // leaves no partial text behind.
                parse_part_xml(part, *xml, pugi::parse_default, parts.name, relationship.target_part);
                add_paragraphs(part, *place);
            } catch (const Error&) {
            }
        }
    }
}

}  // namespace

TemplateTexts template_texts(DocxDocument& document)
{
    TemplateTexts texts;
    // A paragraph without runs still gets its entry, which keeps indexes here equal to those of
    // body_paragraphs().
    for (const Paragraph& paragraph : document.body_paragraphs()) {
        texts.body_paragraphs.push_back(runs_of(pugi::xml_node(TreeAccess::node_of(paragraph))));
    }
    for (const Table& table : document.body_tables()) {
        for (const Row& row : table.rows()) {
            for (const Cell& cell : row.cells()) {
                add_cell(pugi::xml_node(TreeAccess::node_of(cell)), texts);
            }
        }
    }
    const docx::DocxParts& parts = TreeAccess::parts_of(document);
    // Only boxes in the main part's body are sought here. Those inside headers and other related
    // parts come with their part, as add_paragraphs searches at any depth.
    for (const auto box : descendants_named(parts.body, "txbxContent")) {
        add_paragraphs(box, texts.text_boxes);
    }
    add_related_parts(parts, texts);
    return texts;
}

}  // namespace quorvane
