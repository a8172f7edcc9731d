// Turns the cells of a replacement table, taken left to right and row by row as a sheet part
// streams in, into the table's records by getExcelData's rules, holding nothing of the sheet
// but the row being built. One thread builds one list.
//
// Whatever makes the table unusable is kept until finish(), which throws the failure a reading
// of the whole sheet would name: a refused header text; then more values than a table may
// give; then, from the top, the first refused value or the row at which the value text passes
// its limit. Once the outcome is sure to be a failure, no more records are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/xlsx/sheet.h"
#include "merge/replace_dict.h"

namespace quorvane {

class RecordsBuilder {
public:
    // Told the keys all records will share as soon as row 1 is complete, long before the
    // records are: what a run makes of the keys alone can be made while the rest streams in.
    // Not told when no cell of row 1 comes before the first data row.
    using KeysKnown = std::function<void(const ReplaceDict::Keys&)>;

    // `file` and `sheet` name the table in failure messages.
    RecordsBuilder(std::string file, std::string sheet, KeysKnown keys_known = {});

    // The text the shared cells to come point into (their views lie in it); before any cell.
    void share(ReplaceDict::SharedText shared_text);

    // Whether a cell at `position` may be added: it must come after every cell added so far.
    bool follows(CellPosition position) const;
    // A cell that holds a value and follows().
    void add(const SheetCell& cell);

    // The records of rows 2 to the last row holding a value, or the failure.
    ReplaceDictList finish() &&;

private:
    void take_header_cell(const SheetCell& cell);
    void lay_out_keys();
    void take_value(const SheetCell& cell, std::size_t slot);
    void close_row();
    void give_up_records();
    bool keeps_records() const;

    std::string file_;
    std::string sheet_;
    KeysKnown keys_known_;
    ReplaceDict::SharedText shared_text_;

    std::optional<CellPosition> last_;
    std::vector<std::pair<std::uint32_t, std::string>> header_;  // column, key
    ReplaceDict::Keys keys_;
    std::vector<std::optional<std::size_t>> slot_of_column_;

    // The row being built, from row 2 on.
    std::uint32_t open_row_ = 0;
    bool row_has_values_ = false;
    bool row_uses_shared_ = false;
    std::string own_;
    std::vector<ReplaceDict::Span> spans_;
    std::size_t text_bytes_ = 0;

    ReplaceDictList records_;
    std::exception_ptr header_failure_;
    bool too_many_values_ = false;
    std::exception_ptr row_failure_;
};

}  // namespace quorvane
