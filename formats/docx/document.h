// A Word (.docx) document: open a package, read and change the body's text, build a new
// document, save all or nothing. Every part but word/document.xml is kept byte for byte;
// document.xml keeps its namespaces, prefixes and every element that is not touched.
//
// The views (Paragraph, Run, Table, Row, Cell) are light handles into the document they came
// from: valid while that document lives. One document belongs to one thread at a time.
//
// The model is pugixml's tree of document.xml with one liberty: a run of tabs and line breaks
// written by set_text is held as one element whose name spells out the whole run
// ("w:tab/><w:tab/><w:br"). pugixml prints names as they stand, so the saved XML is the same
// as one element each, for a few bytes a character instead of a node each. Readers of the
// tree (text_map.h) take such a name apart again; nothing else may rely on element names of
// runs that were set.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/errors.h"

namespace pugi {
struct xml_node_struct;
}

namespace quorvane {

namespace docx {
struct DocxParts;
class TreeAccess;
}  // namespace docx

// A run of text with one formatting. Its text reads w:t as written, w:tab as "\t", w:br and
// w:cr as "\n", w:noBreakHyphen as "-".
class Run {
public:
    std::string text() const;
    // Makes `text` the run's text. Only the text children change: w:rPr and any other child
    // (a picture, a field character) stay where they stood. "\t" and "\n" are written as
    // w:tab and w:br; spaces at either end survive.
    void set_text(std::string_view text);
    // Replaces every occurrence of `key`, scanning from the left without searching inserted
    // text again. Same result as set_text(text() with the occurrences replaced). When that
    // changes the text, the content controls around the run lose their binding to custom XML
    // (w:dataBinding), which would show the bound value instead.
    // Returns the number of occurrences replaced.
    std::size_t replace_all(std::string_view key, std::string_view value);

private:
    friend class Paragraph;
    friend class DocxDocument;
    friend class docx::TreeAccess;
    explicit Run(pugi::xml_node_struct* node) : node_(node) {}
    pugi::xml_node_struct* node_;
};

// A paragraph standing directly in the body (or in a cell).
class Paragraph {
public:
    // The runs a reader sees as the paragraph's text, in document order, including runs inside
    // hyperlinks, insertions, smart tags, custom XML, simple fields and content controls;
    // deleted text is not a run.
    std::vector<Run> runs() const;
    // Appends a run holding `text` with no formatting of its own.
    Run add_run(std::string_view text);
    // The joined text of runs().
    std::string text() const;

private:
    friend class DocxDocument;
    friend class Cell;
    friend class docx::TreeAccess;
    explicit Paragraph(pugi::xml_node_struct* node) : node_(node) {}
    pugi::xml_node_struct* node_;
};

// A table cell. Its text is the text of its own paragraphs joined by "\n"; a nested table's
// text is not part of it.
class Cell {
public:
    std::string text() const;
    // Makes `text` the cell's whole text while keeping what formatting it can: unchanged text
    // keeps its runs, paragraph breaks and paragraph properties stay, nested tables and
    // pictures stay.
    void set_text(std::string_view text);
    // Replaces every occurrence of `key` in the cell's text, as Run::replace_all does. The text
    // around each occurrence keeps its own runs; the value takes the formatting of the key's
    // first character. An occurrence may span runs, and paragraphs when the key holds "\n".
    // Runs an occurrence empties stay, empty. Two paragraphs whose break is replaced become one
    // with the first one's properties, standing where the second stood. A "\n" in the value is
    // a line break (w:br) inside the run. When that changes the text, the content controls
    // around the cell, and those inside it whose content changed, lose their binding to custom
    // XML (w:dataBinding), which would show the bound value instead.
    // Returns the number of occurrences replaced.
    std::size_t replace_all(std::string_view key, std::string_view value);

private:
    friend class Row;
    friend class Table;
    friend class docx::TreeAccess;
    explicit Cell(pugi::xml_node_struct* node) : node_(node) {}
    pugi::xml_node_struct* node_;
};

class Row {
public:
    // The row's cells, from its first.
    std::vector<Cell> cells() const;

private:
    friend class Table;
    explicit Row(pugi::xml_node_struct* node) : node_(node) {}
    pugi::xml_node_struct* node_;
};

class Table {
public:
    // The table's rows, from the top.
    std::vector<Row> rows() const;
    // The cell at (row, column), counted from 0 in the table's rows and their cells.
    // Throws CellNotFoundError when there is no such cell.
    Cell cell(std::size_t row, std::size_t column) const;
    // Gives the table the style whose name is `style_name` (as the user sees it, "Table Grid").
    // Throws StyleNotFoundError when the document defines no such style.
    void set_style(std::string_view style_name);

private:
    friend class DocxDocument;
    Table(pugi::xml_node_struct* node, docx::DocxParts* parts) : node_(node), parts_(parts) {}
    pugi::xml_node_struct* node_;
    docx::DocxParts* parts_;
};

class DocxDocument {
public:
    // Reads the package at `path`. Throws FileNotFoundError, NotAPackageError or
    // DamagedPackageError, each naming the file and the cause.
    static DocxDocument open(const std::string& path);
    // Reads a package from its bytes; `name` is used in failure messages.
    static DocxDocument from_bytes(std::string bytes, const std::string& name);
    // A new, empty document: content types, relationships, an empty body, and styles whose
    // default fonts cover Chinese and which define the table style "Table Grid".
    static DocxDocument create_blank();

    DocxDocument(DocxDocument&&) noexcept;
    DocxDocument& operator=(DocxDocument&&) noexcept;
    ~DocxDocument();

    // Paragraphs standing directly in the body, in document order.
    std::vector<Paragraph> body_paragraphs() const;
    // Tables standing directly in the body, in document order.
    std::vector<Table> body_tables() const;

    // Appends an empty paragraph to the end of the body (before its section properties).
    Paragraph append_paragraph();
    // Appends a table of `rows` x `columns` empty cells to the end of the body (before its
    // section properties); the columns share the text width. Both counts must be at least 1,
    // or EmptyTableError is thrown.
    Table append_table(std::size_t rows, std::size_t columns);

    // The whole package as it would be saved. Throws Error when it cannot be built.
    std::string to_bytes() const;
    // Saves to `path` all or nothing, replacing any file there. Throws FileAccessError.
    void save(const std::string& path) const;

private:
    friend class docx::TreeAccess;
    explicit DocxDocument(std::unique_ptr<docx::DocxParts> parts);
    std::unique_ptr<docx::DocxParts> parts_;
};

namespace docx {

// The tree behind the views and the document, for the code of this folder that works on the
// tree itself: a template prepared for splicing copies places out of it and prints them. The
// views stay what they are for everyone else.
class TreeAccess {
public:
    static pugi::xml_node_struct* node_of(const Run& run) { return run.node_; }
    static pugi::xml_node_struct* node_of(const Paragraph& paragraph) { return paragraph.node_; }
    static pugi::xml_node_struct* node_of(const Cell& cell) { return cell.node_; }
    static Run run_at(pugi::xml_node_struct* node) { return Run(node); }
    static Cell cell_at(pugi::xml_node_struct* node) { return Cell(node); }
    static DocxParts& parts_of(DocxDocument& document) { return *document.parts_.get(); }
};

}  // namespace docx

}  // namespace quorvane
