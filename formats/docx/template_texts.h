// The texts of a template place by place, read for a check before a run: the runs of the body
// paragraphs with what tells whether neighbouring runs may be joined, the body tables' cells
// as the run matches them, and the texts of every place the run does not visit. Plain structs;
// the same thread rules as the DocxDocument they are read from.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "formats/docx/document.h"

namespace quorvane {

// One child of a run's w:rPr: its local name, its attributes by local name, sorted, and the
// printed XML of its own children (a formatting change keeps the old formatting there).
struct RunProperty {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string inner;

    bool operator==(const RunProperty&) const = default;
};

struct RunPiece {
    std::string text;
    std::vector<RunProperty> properties;
    // Whether the run holds nothing but its properties and w:t text, so that a join moves
    // nothing but text.
    bool plain_text = false;
    // Whether the run has the same parent as the run before it, with nothing but proofing marks
    // (w:proofErr) between them.
    bool touches_previous = false;
};

struct BodyParagraphRuns {
    std::vector<RunPiece> runs;
};

struct TemplateTexts {
    // In body order, as the run numbers them.
    std::vector<BodyParagraphRuns> body_paragraphs;
    // The cells of the body tables, each as its whole text.
    std::vector<std::string> body_cells;
    // What the run does not visit: paragraph by paragraph (a nested table cell by cell), in
    // document order of each part.
    std::vector<std::string> headers;
    std::vector<std::string> footers;
    std::vector<std::string> footnotes;
    std::vector<std::string> endnotes;
    std::vector<std::string> comments;
    std::vector<std::string> text_boxes;
    std::vector<std::string> nested_tables;
    // The paragraphs of each body table cell of several, read without the line feeds between.
    std::vector<std::string> cell_paragraphs;
};

// Reads the template's texts. Parts the package lacks or cannot give hold no text: the run
// never reads them.
TemplateTexts template_texts(DocxDocument& document);

}  // namespace quorvane
