// The places the marker replacement visits, in the one order every way of filling a template
// follows: the runs of the body paragraphs, paragraph by paragraph, then the body tables, each
// announced before the cells of its rows, row by row. check_and_change changes them in this
// order; a template prepared for splicing lists them in it, and its copies replay it.
#pragma once

#include <cstddef>
#include <functional>

#include "formats/docx/document.h"

namespace quorvane {

struct PlaceVisitor {
    // A run of a body paragraph, numbered from 1 within its paragraph.
    std::function<void(Run& run, std::size_t run_number)> run;
    // A body table, numbered from 1 among them, before its cells.
    std::function<void(std::size_t table_number)> table;
    // A cell of the body table numbered `table_number`.
    std::function<void(Cell& cell, std::size_t table_number)> cell;
};

void visit_places(const DocxDocument& document, const PlaceVisitor& visitor);

}  // namespace quorvane
