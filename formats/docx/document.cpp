/*
 * Lets callers read and edit a document through small handles over the XML tree that DocxParts
 * holds. A DocxDocument owns the parts; Run, Paragraph, Cell, Row and Table hold a bare node
 * pointer, so they are usable only while the document lives and their node stays in the tree.
 * Opening or creating a document fills the parts, edits go straight into the tree, and saving
 * writes the package from it. Elements are matched with the tag prefix the document itself uses,
 * which need not be "w:".
 */
#include "formats/docx/document.h"

#include <initializer_list>
#include <utility>

#include "formats/docx/package_writer.h"
#include "formats/docx/parts.h"
#include "formats/docx/text_map.h"
#include "formats/docx/tree.h"
#include "formats/file_system.h"
#include "texts/package_messages.h"

namespace quorvane {
namespace {

// The body's section properties, which must stay its last child.
pugi::xml_node body_section(pugi::xml_node body)
{
    const pugi::xml_node last = docx::last_element(body);
    return docx::is_element(last, docx::tag_prefix_of(body), "sectPr") ? last : pugi::xml_node();
}

// Twips between the page margins of the body's section; Word's A4 text width when unknown.
long text_width(pugi::xml_node body)
{
    constexpr long kA4TextWidth = 8306;
    const pugi::xml_node section = body_section(body);
    if (!section) {
        return kA4TextWidth;
    }
    const std::string prefix(docx::tag_prefix_of(section));
    const pugi::xml_node size = section.child((prefix + "pgSz").c_str());
    const pugi::xml_node margins = section.child((prefix + "pgMar").c_str());
    // pugixml reads a missing attribute as 0. A blank document gives 11906 - 1800 - 1800 = 8306; a
    // section with neither size nor margins gives 0, and the A4 width is used.
    const long width = size.attribute((prefix + "w").c_str()).as_llong() -
        margins.attribute((prefix + "left").c_str()).as_llong() -
        margins.attribute((prefix + "right").c_str()).as_llong();
    return width > 0 ? width : kA4TextWidth;
}

// Gives `element` the attributes `prefix` + name = value, in order.
void set_attributes(pugi::xml_node element, std::string_view prefix,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> attributes)
{
    // Appends without looking for an existing attribute, so it suits only elements just made: a
    // second call with the same name would write it twice. pugixml wants zero-terminated text,
    // hence the string copies.
    for (const auto& [name, value] : attributes) {
        const std::string prefixed = std::string(prefix).append(name);
        element.append_attribute(prefixed.c_str()).set_value(std::string(value).c_str());
    }
}

// Automatic width and the look Word gives a new table: header row and first column.
void add_table_properties(pugi::xml_node table, std::string_view w)
{
    const pugi::xml_node properties = docx::add_element(table, w, "tblPr");
    set_attributes(docx::add_element(properties, w, "tblW"), w, {{"w", "0"}, {"type", "auto"}});
    set_attributes(docx::add_element(properties, w, "tblLook"), w,
                   {{"val", "04A0"},
                    {"firstRow", "1"},
                    {"lastRow", "0"},
                    {"firstColumn", "1"},
                    {"lastColumn", "0"},
                    {"noHBand", "0"},
                    {"noVBand", "1"}});
}

// The empty paragraph is required: Word treats a cell without one as damaged. The properties come
// first, as the schema orders a cell's children.
void add_empty_cell(pugi::xml_node row, std::string_view w, std::string_view width)
{
    const pugi::xml_node cell = docx::add_element(row, w, "tc");
    set_attributes(docx::add_element(docx::add_element(cell, w, "tcPr"), w, "tcW"), w, {{"w", width}, {"type", "dxa"}});
    docx::add_element(cell, w, "p");
}

// A table of `rows` x `columns` empty cells, `column_width` twips each, at the end of the body.
pugi::xml_node add_table(pugi::xml_node body, std::size_t rows, std::size_t columns, long column_width)
{
    const std::string_view w = docx::tag_prefix_of(body);
    const std::string width = std::to_string(column_width);
    // Inserted in front of the section properties, which have to stay last; when the body has
    // none, the null node makes this an append.
    const pugi::xml_node table = docx::add_element(body, w, "tbl", body_section(body));
    add_table_properties(table, w);
    const pugi::xml_node grid = docx::add_element(table, w, "tblGrid");
    for (std::size_t column = 0; column < columns; ++column) {
        set_attributes(docx::add_element(grid, w, "gridCol"), w, {{"w", width}});
    }
    for (std::size_t row = 0; row < rows; ++row) {
        const pugi::xml_node table_row = docx::add_element(table, w, "tr");
        for (std::size_t column = 0; column < columns; ++column) {
            add_empty_cell(table_row, w, width);
        }
    }
    return table;
}

// The elements `collect` finds under `parent`, each made a Run, Cell or Row by `wrap`: a
// lambda of a class their private constructor is open to.
template <typename Wrap>
auto wrapped(pugi::xml_node parent, void (*collect)(pugi::xml_node, std::vector<pugi::xml_node>&), Wrap wrap)
{
    std::vector<pugi::xml_node> nodes;
    collect(parent, nodes);
    std::vector<decltype(wrap(nullptr))> wrappers;
    wrappers.reserve(nodes.size());
    for (const pugi::xml_node node : nodes) {
        wrappers.push_back(wrap(node.internal_object()));
    }
    return wrappers;
}

}  // namespace

std::string Run::text() const
{
    return docx::run_text(pugi::xml_node(node_));
}

void Run::set_text(std::string_view text)
{
    docx::replace_text(docx::map_run(pugi::xml_node(node_)), text);
}

// Returns the number of replacements. When the text really changed, the controls around the run
// lose their data binding: Word refills a bound control from its stored data on opening, which
// would undo the replacement. Replacing a key by itself still counts but keeps the bindings.
std::size_t Run::replace_all(std::string_view key, std::string_view value)
{
    const pugi::xml_node run(node_);
    const std::size_t count = docx::replace_occurrences(docx::map_run(run), key, value);
    if (count != 0 && key != value) {
        docx::unbind_controls_around(run);
    }
    return count;
}

std::vector<Run> Paragraph::runs() const
{
    return wrapped(pugi::xml_node(node_), docx::collect_runs, [](pugi::xml_node_struct* node) { return Run(node); });
}

Run Paragraph::add_run(std::string_view text)
{
    const pugi::xml_node paragraph(node_);
    const pugi::xml_node run = docx::add_element(paragraph, docx::tag_prefix_of(paragraph), "r");
    docx::insert_text_elements(run, text);
    return Run(run.internal_object());
}

// Joins the text of the same runs that runs() returns, with nothing between them, so a word split
// over two runs reads whole: "Na" and "me" give "Name".
std::string Paragraph::text() const
{
    std::vector<pugi::xml_node> nodes;
    docx::collect_runs(pugi::xml_node(node_), nodes);
    std::string text;
    for (const auto node : nodes) {
        text += docx::run_text(node);
    }
    return text;
}

std::string Cell::text() const
{
    return docx::cell_text(pugi::xml_node(node_));
}

void Cell::set_text(std::string_view text)
{
    docx::replace_text(docx::map_cell(pugi::xml_node(node_)), text);
}

std::size_t Cell::replace_all(std::string_view key, std::string_view value)
{
    const pugi::xml_node cell(node_);
    // A bound control inside the cell loses its binding only when its own content changes.
    std::vector<pugi::xml_node> bound;
    docx::collect_bound_controls(cell, bound);
    // The text of the bound controls is recorded before the replacement, as nothing tells
    // afterwards which of them changed. With "{name}" in one control and "{date}" in another,
    // replacing "{name}" unbinds the first and leaves the second bound.
    std::vector<std::string> printed(bound.size());
    for (std::size_t index = 0; index < bound.size(); ++index) {
        docx::append_node_text(bound[index], printed[index]);
    }
    const std::size_t count = docx::replace_occurrences(docx::map_cell(cell), key, value);
    if (count == 0 || key == value) {
        return count;
    }
    for (std::size_t index = 0; index < bound.size(); ++index) {
        std::string now;
        docx::append_node_text(bound[index], now);
        if (now != printed[index]) {
            docx::unbind_control(bound[index]);
        }
    }
    // Controls that enclose the cell contain the changed text in any case, so they need no
    // comparison.
    docx::unbind_controls_around(cell);
    return count;
}

std::vector<Cell> Row::cells() const
{
    return wrapped(pugi::xml_node(node_), docx::collect_cells, [](pugi::xml_node_struct* node) { return Cell(node); });
}

std::vector<Row> Table::rows() const
{
    return wrapped(pugi::xml_node(node_), docx::collect_rows, [](pugi::xml_node_struct* node) { return Row(node); });
}

// Both indexes count from 0. The column is checked against the chosen row, since rows may differ
// in their number of cells.
Cell Table::cell(std::size_t row, std::size_t column) const
{
    const auto all_rows = rows();
    if (row >= all_rows.size()) {
        throw CellNotFoundError(texts::table_without_row(row));
    }
    const auto cells = all_rows[row].cells();
    if (column >= cells.size()) {
        throw CellNotFoundError(texts::row_without_cell(row, column));
    }
    return cells[column];
}

// Reuses the table properties and the style element where they exist and adds them where they
// don't, so a second call replaces the first style instead of adding another.
void Table::set_style(std::string_view style_name)
{
    const std::string style_id = parts_->table_style_id(style_name);
    const pugi::xml_node table(node_);
    const auto prefix = docx::tag_prefix_of(table);
    pugi::xml_node properties;
    for (pugi::xml_node child = table.first_child(); child; child = child.next_sibling()) {
        if (docx::is_element(child, prefix, "tblPr")) {
            properties = child;
            break;
        }
    }
    // The schema puts tblPr before the rows and tblStyle first inside tblPr, so both are inserted
    // at the front, and only the first element has to be checked for tblStyle.
    if (!properties) {
        properties = docx::add_element(table, prefix, "tblPr", table.first_child());
    }
    pugi::xml_node style = docx::first_element(properties);
    if (!docx::is_element(style, prefix, "tblStyle")) {
        style = docx::add_element(properties, prefix, "tblStyle", properties.first_child());
    }
    const std::string value = std::string(prefix) + "val";
    pugi::xml_attribute attribute = style.attribute(value.c_str());
    if (!attribute) {
        attribute = style.append_attribute(value.c_str());
    }
    attribute.set_value(style_id.c_str());
}

// The special members are defined here, where DocxParts is complete, since unique_ptr needs that
// to delete it. A move hands over the same parts object, so a Table taken earlier keeps pointing
// at valid parts.
DocxDocument::DocxDocument(std::unique_ptr<docx::DocxParts> parts) : parts_(std::move(parts)) {}
DocxDocument::DocxDocument(DocxDocument&&) noexcept = default;
DocxDocument& DocxDocument::operator=(DocxDocument&&) noexcept = default;
DocxDocument::~DocxDocument() = default;

DocxDocument DocxDocument::open(const std::string& path)
{
    return from_bytes(read_file(path), path);
}

DocxDocument DocxDocument::from_bytes(std::string bytes, const std::string& name)
{
    return DocxDocument(docx::read_docx_package(std::move(bytes), name));
}

DocxDocument DocxDocument::create_blank()
{
    return DocxDocument(docx::blank_docx_package());
}

// Looks at direct children only: paragraphs inside tables or content controls are not returned.
std::vector<Paragraph> DocxDocument::body_paragraphs() const
{
    const pugi::xml_node body = parts_->body;
    const auto prefix = docx::tag_prefix_of(body);
    std::vector<Paragraph> paragraphs;
    for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling()) {
        if (docx::is_element(child, prefix, "p")) {
            paragraphs.push_back(Paragraph(child.internal_object()));
        }
    }
    return paragraphs;
}

// Direct children only, so nested tables are left out. Each Table also gets the parts, which
// set_style needs to look up the style's id.
std::vector<Table> DocxDocument::body_tables() const
{
    const pugi::xml_node body = parts_->body;
    const auto prefix = docx::tag_prefix_of(body);
    std::vector<Table> tables;
    for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling()) {
        if (docx::is_element(child, prefix, "tbl")) {
            tables.push_back(Table(child.internal_object(), parts_.get()));
        }
    }
    return tables;
}

Paragraph DocxDocument::append_paragraph()
{
    const pugi::xml_node body = parts_->body;
    const pugi::xml_node paragraph = docx::add_element(body, docx::tag_prefix_of(body), "p", body_section(body));
    return Paragraph(paragraph.internal_object());
}

// Throws on a zero size before the tree is touched, which also keeps the division below from
// dividing by zero. Columns share the text width evenly and the remainder is dropped: 8306 twips
// over 4 columns give 2076 each, with 2 left over.
Table DocxDocument::append_table(std::size_t rows, std::size_t columns)
{
    if (rows == 0 || columns == 0) {
        throw EmptyTableError(texts::table_without_size());
    }
    const pugi::xml_node body = parts_->body;
    const long column_width = text_width(body) / static_cast<long>(columns);
    const pugi::xml_node table = add_table(body, rows, columns, column_width);
    return Table(table.internal_object(), parts_.get());
}

std::string DocxDocument::to_bytes() const
{
    return docx::write_docx_package(*parts_);
}

// The bytes are complete before the file is written, so a failure while building the package
// leaves an existing file as it was.
void DocxDocument::save(const std::string& path) const
{
    write_file_atomically(path, to_bytes());
}

}  // namespace quorvane
