/*
 * Turns the XML of one worksheet part into a stream of positioned, typed cell values for a sink.
 * Each batch of row text is first offered to a plain scan and goes through a parsed tree only when
 * the scan declines it. Both ways meet in start_row, place_cell and take_value, so positions and
 * value checks follow the same rules whichever way a batch went. The row and column counters last
 * for the whole part, because a row without a number may open a batch and must follow the last row
 * of the batch before.
 */
#include "formats/xlsx/worksheet_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/package/xml_part.h"
#include "formats/xlsx/cell_reference.h"
#include "formats/xlsx/plain_rows.h"
#include "formats/xlsx/xml.h"
#include "texts/package_messages.h"

namespace quorvane::xlsx {
namespace {

// The result is a view into `text`, not a copy. Text that is all whitespace comes back empty,
// which number_of and shared_index_of refuse.
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n";
    // Most values are stored without spaces around them: two looks instead of two searches.
    const auto untrimmed = [&](char c) { return kSpace.find(c) == std::string_view::npos; };
    if (!text.empty() && untrimmed(text.front()) && untrimmed(text.back())) {
        return text;
    }
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    // For " 42\n" the first kept character is at 1 and the last at 2, so the length is 2 - 1 + 1 =
    // 2.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

class WorksheetReader {
public:
    WorksheetReader(const Package& package, std::string_view part, SheetStrings shared_strings,
                    const SheetCellSink& take)
        : package_(package), part_(part), shared_strings_(shared_strings.strings),
          missing_strings_part_(shared_strings.missing_part), take_(take)
    {
    }

    void read_row(const pugi::xml_node& row)
    {
        const char* number = attribute_value(row, "r");
        // A missing attribute is told apart from an empty one: only a missing number makes the row
        // follow the one before, while r="" goes to parse_row_number like any other text.
        start_row(number != nullptr ? std::optional<std::string_view>(number) : std::nullopt);
        for (const pugi::xml_node cell : row.children()) {
            if (cell.type() == pugi::node_element && local_name(cell) == "c") {
                read_cell(cell);
            }
        }
    }

    // A batch read from its text alone (scan_plain_rows): the same rows and cells, in order.
    void read_plain(const std::vector<PlainItem>& items)
    {
        // The items are flat: a row item sets the row for the cell items after it, up to the next
        // row item, so they must be taken in order.
        for (const PlainItem& item : items) {
            if (item.row) {
                start_row(item.reference);
                continue;
            }
            // Placed even when the cell turns out to have no value, since a later cell without a
            // reference counts from this one.
            const CellPosition position = place_cell(item.reference);
            const std::string_view type = item.type.value_or("n");
            // Without an <is>, which would have left the batch to the tree, an inline string
            // is empty.
            if (type != "inlineStr" && item.value) {
                take_value(position, type, *item.value);
            }
        }
    }

private:
    // Must run before the cells of a row are placed: it sets the row they fall in and starts their
    // columns at 0 again. Rows count from zero here, so after row_ 4 a row without a number
    // becomes 5.
    void start_row(std::optional<std::string_view> number)
    {
        if (number) {
            const auto parsed = parse_row_number(*number);
            if (!parsed) {
                package_.fail(part_, texts::row_number_out_of_range(*number));
            }
            row_ = *parsed;
        } else if (next_row_ >= kXlsxMaxRows) {
            package_.fail(part_, texts::more_rows_than_a_sheet());
        } else {
            row_ = next_row_;
        }
        // Also follows an explicit number, whether it skips ahead or goes back. After the last row
        // a sheet can have, this equals kXlsxMaxRows and the next row without a number fails.
        next_row_ = row_ + 1;
        next_column_ = 0;
    }

    // Where a cell with `reference` stands: there, or after the cell before it.
    CellPosition place_cell(std::optional<std::string_view> reference)
    {
        CellPosition position{row_, next_column_};
        if (reference) {
            const auto parsed = parse_cell_reference(*reference);
            if (!parsed) {
                package_.fail(part_, texts::not_a_cell_reference(*reference));
            }
            // A reference decides the row as well as the column, even where it disagrees with the
            // enclosing row; row_ itself stays as it was.
            position = *parsed;
        } else if (next_column_ >= kXlsxMaxColumns) {
            package_.fail(part_, texts::more_cells_than_a_row(row_ + 1));
        }
        // After a cell in column 2, the next one without a reference lands in column 3. An
        // explicit reference may also move this back.
        next_column_ = position.column + 1;
        return position;
    }

    void read_cell(const pugi::xml_node& cell)
    {
        // The reference and the type, in one pass over the attributes: the first of each name.
        std::optional<std::string_view> reference;
        std::optional<std::string_view> type_attribute;
        for (pugi::xml_attribute attribute = cell.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const char* name = attribute.name();
            // Only one-letter names matter. The empty name is ruled out first, so name[1] is never
            // read past the terminator.
            if (name[0] == '\0' || name[1] != '\0') {
                continue;
            }
            if (name[0] == 'r' && !reference) {
                reference = attribute.value();
            } else if (name[0] == 't' && !type_attribute) {
                type_attribute = attribute.value();
            }
        }
        // Comes before any look at the value, because a cell that holds only formatting still
        // moves next_column_ on.
        const CellPosition position = place_cell(reference);
        const std::string_view type = type_attribute.value_or("n");
        if (type == "inlineStr") {
            // string_item_text appends, so without this the text of the previous inline string
            // would run into this one.
            inline_text_.clear();
            string_item_text(child_named(cell, "is"), inline_text_);
            give_text(position, inline_text_);
            return;
        }
        const pugi::xml_node value_node = child_named(cell, "v");
        if (!value_node) {
            return;  // formatting only, or a formula never calculated
        }
        // Most values are one piece of text, read where it stands.
        const bool in_pieces = value_node.first_child();
        if (in_pieces) {
            // take_value gets only a view, so the joined text needs an owner that lasts through
            // the call.
            value_text_ = text_of(value_node);
        }
        take_value(position, type, in_pieces ? std::string_view(value_text_) : value_node.value());
    }

    // The cell's stored value, as its type says to read it. A value written empty is none,
    // whatever the type: writers that store formulas without calculating them leave <v/>.
    void take_value(CellPosition position, std::string_view type, std::string_view value)
    {
        if (value.empty()) {
            return;
        }
        if (type == "n") {
            take_({position, {CellKind::Number, {}, number_of(position, value)}});
        } else if (type == "s") {
            // The index is checked even if the string proves empty and no cell is handed on. For a
            // text, the sink gets the index along with it.
            const std::uint32_t index = shared_index_of(position, value);
            const std::string_view text = shared_strings_[index];
            if (!text.empty()) {
                take_({position, {CellKind::Text, text, 0}, index});
            }
        } else if (type == "str" || type == "d") {
            // Stored text keeps its surrounding spaces, unlike numbers, indexes and booleans, and
            // a "d" date is passed on as written.
            give_text(position, value);
        } else if (type == "b") {
            take_({position, {CellKind::Boolean, {}, boolean_of(position, value) ? 1.0 : 0.0}});
        } else if (type == "e") {
            take_({position, {CellKind::Error, value, 0}});
        } else {
            // Reached only with a non-empty value: a cell of unknown type that stores nothing is
            // passed over without an error.
            fail_cell(position, texts::cell_type_unknown(type));
        }
    }

    // An empty text is no value.
    void give_text(CellPosition position, std::string_view text) const
    {
        if (!text.empty()) {
            take_({position, {CellKind::Text, text, 0}});
        }
    }

    // The whole trimmed text must be one finite number: "1.5e3" gives 1500, while "12abc" stops
    // early and fails. from_chars also reads "inf" and "nan", hence the isfinite test, and it
    // ignores the locale, so the decimal sign is a point everywhere.
    double number_of(CellPosition position, std::string_view value) const
    {
        const std::string_view digits = trimmed(value);
        double number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(number)) {
            fail_cell(position, texts::cell_not_a_number(value));
        }
        return number;
    }

    std::uint32_t shared_index_of(CellPosition position, std::string_view value) const
    {
        // Tested before the index is parsed, so the failure names the absent string table rather
        // than blaming this worksheet's cell.
        if (!missing_strings_part_.empty()) {
            package_.fail(missing_strings_part_, texts::zip_fault(texts::ZipFault::PartMissing));
        }
        const std::string_view digits = trimmed(value);
        std::uint32_t index = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // With three shared strings, "2" is the last index accepted and "3" fails. "-1" fails too,
        // as from_chars takes no minus sign for an unsigned type. take_value indexes the table
        // relying on this check.
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
            index >= shared_strings_.size()) {
            fail_cell(position, texts::shared_string_missing(value));
        }
        return index;
    }

    // Letter case counts: "TRUE" is refused. No return follows fail_cell, which is declared never
    // to return.
    bool boolean_of(CellPosition position, std::string_view value) const
    {
        const std::string_view text = trimmed(value);
        if (text == "1" || text == "true") {
            return true;
        }
        if (text == "0" || text == "false") {
            return false;
        }
        fail_cell(position, texts::cell_not_a_boolean(value));
    }

    [[noreturn]] void fail_cell(CellPosition position, const std::string& cause) const
    {
        // The part's name alone would not help in a large sheet, so the cell's reference goes in
        // front of the cause.
        package_.fail(part_, texts::cell_fault(cell_reference_text(position), cause));
    }

    // The package, strings and sink are held by reference and the part names as views, so what
    // they refer to must outlive the reader.
    const Package& package_;
    std::string_view part_;
    const SharedStrings& shared_strings_;
    std::string_view missing_strings_part_;
    const SheetCellSink& take_;
    // The text of the inline string being read, its buffer reused from cell to cell.
    std::string inline_text_;
    // A value stored in several pieces, joined.
    std::string value_text_;
    std::uint32_t row_ = 0;
    std::uint32_t next_row_ = 0;
    std::uint32_t next_column_ = 0;
};

}  // namespace

void read_worksheet(const Package& package, std::string_view part, SheetStrings shared_strings,
                    const SheetCellSink& take)
{
    // One reader serves all batches; a new one per batch would start counting rows from 0 again.
    WorksheetReader reader(package, part, shared_strings, take);
    std::vector<PlainItem> items;
    // Depth 1 is a direct child of the root element. Passing nullptr below means the XML around
    // the rows is still parsed and checked, but its tree is not kept.
    parse_in_batches(
        package, part, "sheetData", 1,
        [&](const pugi::xml_node& batch) {
            for (const pugi::xml_node row : batch.children()) {
                if (row.type() == pugi::node_element && local_name(row) == "row") {
                    reader.read_row(row);
                }
            }
        },
        nullptr,
        [&](std::string_view text) {
            // The scan must accept the whole batch before any cell is handed on. Returning false
            // sends the same text to the tree, so cells already taken would reach the sink twice.
            if (!scan_plain_rows(text, items)) {
                return false;
            }
            reader.read_plain(items);
            return true;
        });
}

}  // namespace quorvane::xlsx
