// Walks of the word-processing body tree, none of them recursive: which elements are a paragraph's runs, a cell's own
// paragraphs, a table's rows and a row's cells, and how new elements get the document's
// namespace prefix. Elements are matched by the prefix their container uses for the main
// namespace ("w:" almost always). Same thread rules as DocxDocument.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::docx {

// What stands before the local name in `element`'s tag: its namespace prefix and the colon
// ("w:"), to put before a local name for a new element beside it; "" when it has none.
std::string_view tag_prefix_of(pugi::xml_node element);

// Whether `node` is the element `prefix` + `local`.
bool is_element(pugi::xml_node node, std::string_view prefix, std::string_view local);

// The first and the last element among the children of `parent`, and the next element after
// `node`, or an empty node. Whitespace text, comments and processing instructions between
// elements are passed over: pretty-printed parts indent their elements with whitespace text.
pugi::xml_node first_element(pugi::xml_node parent);
pugi::xml_node last_element(pugi::xml_node parent);
pugi::xml_node next_element(pugi::xml_node node);

// A new element `local` with `prefix`, inserted before `before` in `parent` (appended when
// `before` is empty).
pugi::xml_node add_element(pugi::xml_node parent, std::string_view prefix, std::string_view local,
                           pugi::xml_node before = {});

// Removes `element` and everything inside it, at any depth.
void remove_element(pugi::xml_node element);

// A content control (w:sdt) whose w:sdtPr holds a w:dataBinding shows the value of the custom
// XML part it is bound to, not the text it holds: once that text is changed, the control must
// lose its binding for the new text to show.

// The bound content controls inside `element`, at any depth, in document order.
void collect_bound_controls(pugi::xml_node element, std::vector<pugi::xml_node>& controls);

// Removes the w:dataBinding of content control `control`, when it has one.
void unbind_control(pugi::xml_node control);

// Removes the w:dataBinding of every content control that holds `node`.
void unbind_controls_around(pugi::xml_node node);

// The w:r elements a reader sees as the paragraph's text, in document order: direct runs and
// runs inside inline wrappers (hyperlinks, insertions, moves in, smart tags, custom XML,
// simple fields, content controls, bidirectional spans). Deleted and moved-away runs are not
// among them.
void collect_runs(pugi::xml_node paragraph, std::vector<pugi::xml_node>& runs);

// A cell's own paragraphs: its direct w:p and those inside cell-level content controls and
// custom XML. Paragraphs of nested tables are not among them.
void collect_cell_paragraphs(pugi::xml_node cell, std::vector<pugi::xml_node>& paragraphs);

// A table's rows, including rows inside row-level content controls and custom XML.
void collect_rows(pugi::xml_node table, std::vector<pugi::xml_node>& rows);

// A row's cells, including cells inside cell-level content controls and custom XML.
void collect_cells(pugi::xml_node row, std::vector<pugi::xml_node>& cells);

}  // namespace quorvane::docx
