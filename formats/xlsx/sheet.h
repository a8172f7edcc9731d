// One worksheet of an .xlsx workbook, read whole into a compact table of its cell values.
// The sheet keeps nothing of the workbook file open. Once built, any number of threads may
// read it at once.
//
// Geometry: the height runs from the first row to the last row holding a value, the width
// from the first column to the last column holding a value in any row. A cell holds a value
// when it stores a number, a boolean, an error or a non-empty text; cells that only carry
// formatting, and cells whose text is empty, are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/xlsx/cell_reference.h"

namespace quorvane {

class SharedStrings;

enum class CellKind { Empty, Text, Number, Boolean, Error };

// A cell's stored value; a formula cell gives its stored result.
struct CellValue {
    CellKind kind = CellKind::Empty;
    // Text: the text; Error: the error's text such as "#N/A". Valid while the sheet lives.
    std::string_view text;
    // Number: the number; Boolean: 1 or 0.
    double number = 0;
};

// A cell that holds a value, as a sheet part gives it to a reader that takes the sheet cell by
// cell (XlsxWorkbook::read_cells).
struct SheetCell {
    static constexpr std::uint32_t kNotShared = 0xFFFFFFFF;

    CellPosition position;
    // A text's view is valid during the call that hands the cell over, or while the workbook's
    // shared strings live when the text is one of them.
    CellValue value;
    // A shared text's index in the workbook's shared strings; kNotShared for any other value.
    std::uint32_t shared_index = kNotShared;
};

class XlsxSheet {
public:
    XlsxSheet() = default;

    std::size_t height() const { return height_; }
    std::size_t width() const { return width_; }

    // The values of row `index` (from 0, below height()) across the full width: exactly
    // width() values, empty where the row holds nothing.
    std::vector<CellValue> row(std::size_t index) const;

    struct UsedCell {
        std::size_t column;
        CellValue value;
    };
    // The cells of row `index` that hold a value, left to right: row() without the empty
    // ones, for callers that should not pay for the full width of a sparse sheet.
    std::vector<UsedCell> used_cells(std::size_t index) const;

private:
    friend class XlsxSheetBuilder;

    enum class Stored : std::uint8_t { Number, Boolean, SharedText, OwnText, Error };
    // 16 bytes a cell: a sheet of millions of cells stays within tens of megabytes.
    struct StoredCell {
        std::uint32_t row;
        std::uint16_t column;
        Stored stored;
        // The number's bits, a shared string's index, or offset << 32 | length in texts_.
        std::uint64_t payload;
    };

    CellValue value_of(const StoredCell& cell) const;

    std::shared_ptr<const SharedStrings> shared_strings_;
    std::string texts_;
    std::vector<StoredCell> cells_;  // by row, then column
    std::size_t height_ = 0;
    std::size_t width_ = 0;
};

}  // namespace quorvane
