/*
 * Walks the body and hands its runs, tables and cells to the visitor, with all paragraphs before
 * the first table even where a table stands between them.
 */
#include "formats/docx/places.h"

#include <vector>

namespace quorvane {

void visit_places(const DocxDocument& document, const PlaceVisitor& visitor)
{
    for (const Paragraph& paragraph : document.body_paragraphs()) {
        std::vector<Run> runs = paragraph.runs();
        for (std::size_t index = 0; index < runs.size(); ++index) {
            // The callbacks are called untested; an empty one would throw std::bad_function_call.
            visitor.run(runs[index], index + 1);
        }
    }
    std::size_t table_number = 0;
    for (const Table& table : document.body_tables()) {
        visitor.table(++table_number);
        for (const Row& row : table.rows()) {
            for (Cell& cell : row.cells()) {
                visitor.cell(cell, table_number);
            }
        }
    }
}

}  // namespace quorvane
