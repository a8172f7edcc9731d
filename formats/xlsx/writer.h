// A new .xlsx workbook of text cells: add sheets, put texts at cells, then close() writes the
// whole workbook to its path at once. Nothing reaches the disk before close(); a failure there
// leaves any earlier file at the path as it was. One writer belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/errors.h"

namespace quorvane {

class XlsxWriter {
public:
    // A workbook without sheets, to be written to `path`.
    explicit XlsxWriter(std::string path);

    // Adds a sheet after the others; later texts go to it.
    void add_sheet(std::string_view name);

    // Puts `text` in the cell at zero-based `row` and `column` of the last sheet added.
    void write_text(std::uint32_t row, std::uint16_t column, std::string_view text);

    // Writes the workbook to the path, all or nothing, replacing any file. Throws
    // WorkbookContentError or FileAccessError; the failure description is the only one written
    // anywhere about it.
    void close();

private:
    struct Cell {
        std::uint32_t row;
        std::uint16_t column;
        std::string text;
    };
    struct Sheet {
        std::string name;
        std::vector<Cell> cells;
    };

    void write_to(const std::string& temporary_path) const;

    std::string path_;
    std::vector<Sheet> sheets_;
};

}  // namespace quorvane
