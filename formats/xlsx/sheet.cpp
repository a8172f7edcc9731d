/*
 * Keeps a worksheet as a sorted vector of fixed-size cells and rebuilds the cell values from it on
 * demand. The builder packs each value into a 64-bit payload, appends it and notes whether the
 * cells still come in order; finish() then sorts them if need be, drops overwritten cells and
 * measures the sheet. Reading finds a row by binary search and unpacks each payload by its tag, so
 * add() and value_of() must agree on the packing. Texts are returned as views into the sheet's own
 * buffer or into the shared table, which the sheet keeps alive.
 */
#include "formats/xlsx/sheet.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "formats/package/limits.h"
#include "formats/xlsx/shared_strings.h"
#include "formats/xlsx/sheet_builder.h"

namespace quorvane {

namespace {

// The sheet addresses its own texts with 32-bit offsets; they come from one part.
static_assert(kMaxPartBytes <= std::numeric_limits<std::uint32_t>::max());

bool before(std::uint32_t row_a, std::uint16_t column_a, std::uint32_t row_b, std::uint16_t column_b)
{
    return row_a != row_b ? row_a < row_b : column_a < column_b;
}

}  // namespace

std::vector<CellValue> XlsxSheet::row(std::size_t index) const
{
    std::vector<CellValue> values(width_);
    for (const UsedCell& cell : used_cells(index)) {
        values[cell.column] = cell.value;
    }
    return values;
}

std::vector<XlsxSheet::UsedCell> XlsxSheet::used_cells(std::size_t index) const
{
    std::vector<UsedCell> used;
    // The search relies on the order finish() leaves behind. For a row without cells it lands on a
    // later row or the end, and the result is empty.
    auto cell = std::lower_bound(cells_.begin(), cells_.end(), index,
                                 [](const StoredCell& stored, std::size_t row) { return stored.row < row; });
    for (; cell != cells_.end() && cell->row == index; ++cell) {
        used.push_back({cell->column, value_of(*cell)});
    }
    return used;
}

CellValue XlsxSheet::value_of(const StoredCell& cell) const
{
    switch (cell.stored) {
    case Stored::Number:
        return {CellKind::Number, {}, std::bit_cast<double>(cell.payload)};
    case Stored::Boolean:
        return {CellKind::Boolean, {}, static_cast<double>(cell.payload)};
    case Stored::SharedText:
        return {CellKind::Text, (*shared_strings_)[cell.payload], 0};
    case Stored::OwnText:
    case Stored::Error:
        break;
    }
    // The high half is the offset and the low half the length: 0x0000000500000003 is three bytes
    // starting at offset 5.
    const std::string_view text = std::string_view(texts_).substr(cell.payload >> 32, cell.payload & 0xFFFFFFFFu);
    return {cell.stored == Stored::Error ? CellKind::Error : CellKind::Text, text, 0};
}

XlsxSheetBuilder::XlsxSheetBuilder(std::shared_ptr<const SharedStrings> shared_strings)
{
    sheet_.shared_strings_ = std::move(shared_strings);
}

void XlsxSheetBuilder::add(const SheetCell& cell)
{
    using Stored = XlsxSheet::Stored;
    switch (cell.value.kind) {
    case CellKind::Number:
        store(cell.position, Stored::Number, std::bit_cast<std::uint64_t>(cell.value.number));
        break;
    case CellKind::Boolean:
        store(cell.position, Stored::Boolean, cell.value.number != 0 ? 1 : 0);
        break;
    case CellKind::Text:
        if (cell.shared_index != SheetCell::kNotShared) {
            // Only the index is stored, so a text used by many cells is not copied into the sheet.
            store(cell.position, Stored::SharedText, cell.shared_index);
        } else {
            store(cell.position, Stored::OwnText, own_text(cell.value.text));
        }
        break;
    case CellKind::Error:
        store(cell.position, Stored::Error, own_text(cell.value.text));
        break;
    // Nothing is stored for an empty cell, so it cannot stretch the height or width.
    case CellKind::Empty:
        break;
    }
}

std::uint64_t XlsxSheetBuilder::own_text(std::string_view text)
{
    const std::uint64_t offset = sheet_.texts_.size();
    sheet_.texts_.append(text);
    return offset << 32 | text.size();
}

void XlsxSheetBuilder::store(CellPosition position, XlsxSheet::Stored stored, std::uint64_t payload)
{
    auto& cells = sheet_.cells_;
    const auto column = static_cast<std::uint16_t>(position.column);
    // The order must be strictly ascending: a repeat of the last position also clears the flag, so
    // that finish() removes the duplicate.
    if (!cells.empty() && !before(cells.back().row, cells.back().column, position.row, column)) {
        in_order_ = false;
    }
    cells.push_back({position.row, column, stored, payload});
}

XlsxSheet XlsxSheetBuilder::finish() &&
{
    auto& cells = sheet_.cells_;
    const auto key_less = [](const XlsxSheet::StoredCell& a, const XlsxSheet::StoredCell& b) {
        return before(a.row, a.column, b.row, b.column);
    };
    if (!in_order_) {
        // The sort has to be stable, since the pass below takes the last of equal cells as the one
        // added last.
        std::stable_sort(cells.begin(), cells.end(), key_less);
        // Of several cells at one place, the one given last stands last among them.
        std::vector<XlsxSheet::StoredCell> distinct;
        distinct.reserve(cells.size());
        for (std::size_t at = 0; at < cells.size(); ++at) {
            if (at + 1 == cells.size() || key_less(cells[at], cells[at + 1])) {
                distinct.push_back(cells[at]);
            }
        }
        cells = std::move(distinct);
    }
    cells.shrink_to_fit();
    sheet_.texts_.shrink_to_fit();
    if (!cells.empty()) {
        // Rows count from 0, so a last cell in row 4 gives height 5. The last cell has the
        // greatest row but not necessarily the greatest column, hence the scan for the width.
        sheet_.height_ = cells.back().row + std::size_t{1};
        for (const auto& cell : cells) {
            sheet_.width_ = std::max<std::size_t>(sheet_.width_, cell.column + std::size_t{1});
        }
    }
    return std::move(sheet_);
}

}  // namespace quorvane
