// Cell references of a worksheet ("A1", "AB12", "XFD1048576") and row numbers, within the
// limits of the .xlsx format. Pure functions; any thread may call them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

inline constexpr std::uint32_t kXlsxMaxRows = 1048576;
inline constexpr std::uint32_t kXlsxMaxColumns = 16384;

// A place in a sheet, counted from 0: "A1" is row 0, column 0.
struct CellPosition {
    std::uint32_t row = 0;
    std::uint32_t column = 0;

    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// The position named by `reference` (column letters in either case, then the row number), or
// nothing when it is no reference or lies beyond the format's limits.
std::optional<CellPosition> parse_cell_reference(std::string_view reference);

// The reference text of `position`, such as "AB12".
std::string cell_reference_text(CellPosition position);

// The 0-based row of a 1-based row number such as "12", or nothing when out of range.
std::optional<std::uint32_t> parse_row_number(std::string_view number);

}  // namespace quorvane
