#include "merge/records_builder.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>
#include <span>
#include <utility>

#include "formats/package/limits.h"
#include "merge/excel_data.h"
#include "merge/number_text.h"
#include "merge/table_value.h"
#include "texts/messages.h"

namespace quorvane {
namespace {

// Spans count through the shared strings (one part) and a row's own texts (each no longer than
// the sheet part that holds it) with 32-bit offsets.
static_assert(2 * kMaxPartBytes < std::numeric_limits<std::uint32_t>::max());

// A cell's text as a record holds it; a number's text is made in `number`.
std::string_view cell_text(const CellValue& cell, std::string& number)
{
    switch (cell.kind) {
    case CellKind::Text:
    case CellKind::Error:
        return cell.text;
    case CellKind::Number:
        number = number_text(cell.number);
        return number;
    case CellKind::Boolean:
        return cell.number != 0 ? "TRUE" : "FALSE";
    case CellKind::Empty:
        break;
    }
    return {};
}

// The spans of a record whose values are all empty: none.
constexpr std::span<const ReplaceDict::Span> kAllEmpty;

bool is_text(const CellValue& cell)
{
    return cell.kind == CellKind::Text || cell.kind == CellKind::Error;
}

}  // namespace

RecordsBuilder::RecordsBuilder(std::string file, std::string sheet, KeysKnown keys_known)
    : file_(std::move(file)), sheet_(std::move(sheet)), keys_known_(std::move(keys_known))
{
}

void RecordsBuilder::share(ReplaceDict::SharedText shared_text)
{
    shared_text_ = std::move(shared_text);
}

bool RecordsBuilder::follows(CellPosition position) const
{
    if (!last_) {
        return true;
    }
    return position.row != last_->row ? position.row > last_->row : position.column > last_->column;
}

void RecordsBuilder::add(const SheetCell& cell)
{
    assert(follows(cell.position));
    last_ = cell.position;
    const std::uint32_t row = cell.position.row;
    if (row == 0) {
        take_header_cell(cell);
        return;
    }
    if (!keys_) {
        lay_out_keys();
    }
    if (row != open_row_) {
        if (open_row_ != 0) {
            close_row();
        }
        if (keys_->size() != 0 && row > kMaxTableValues / keys_->size()) {
            too_many_values_ = true;
            give_up_records();
        }
        // Rows without a value in between are records too, all of empty values.
        for (std::uint32_t blank = std::max(open_row_ + 1, 1u); keeps_records() && blank < row; ++blank) {
            records_.emplace_back(keys_, nullptr, std::string_view(), kAllEmpty);
        }
        open_row_ = row;
    }
    if (cell.position.column < slot_of_column_.size()) {
        if (const auto slot = slot_of_column_[cell.position.column]) {
            take_value(cell, *slot);
        }
    }
}

ReplaceDictList RecordsBuilder::finish() &&
{
    if (!last_ || last_->row == 0) {
        return {};
    }
    close_row();
    if (header_failure_) {
        std::rethrow_exception(header_failure_);
    }
    const std::size_t data_rows = last_->row;
    if (keys_->size() != 0 && data_rows > kMaxTableValues / keys_->size()) {
        throw TableTooLargeError(texts::table_too_large(file_, sheet_, data_rows, keys_->size(), kMaxTableValues));
    }
    if (row_failure_) {
        std::rethrow_exception(row_failure_);
    }
    return std::move(records_);
}

void RecordsBuilder::take_header_cell(const SheetCell& cell)
{
    // Texts go into documents as they are: a key no document can hold ends the run, naming
    // its cell.
    if (is_text(cell.value) && !header_failure_) {
        try {
            check_table_value(cell.value.text, file_, sheet_, cell.position);
        } catch (const RefusedValueError&) {
            header_failure_ = std::current_exception();
            give_up_records();
        }
    }
    std::string number;
    header_.emplace_back(cell.position.column, std::string(cell_text(cell.value, number)));
}

// Where each column's value goes in a record: the index of its key, or nothing. A column
// without a header has no place (an empty key would match between every two characters of a
// document), and of several columns with one header only the last one gives the value.
void RecordsBuilder::lay_out_keys()
{
    // Without a header cell before the first data row, row 1 may still come, out of order.
    const bool row_1_read = !header_.empty();
    std::vector<std::string> keys;
    std::vector<std::uint32_t> last_column_of_key;
    slot_of_column_.assign(header_.empty() ? 0 : header_.back().first + std::size_t{1}, std::nullopt);
    for (auto& [column, key] : header_) {
        const auto known = std::find(keys.begin(), keys.end(), key);
        const auto slot = static_cast<std::size_t>(known - keys.begin());
        if (known == keys.end()) {
            keys.push_back(std::move(key));
            last_column_of_key.push_back(column);
        } else {
            slot_of_column_[last_column_of_key[slot]].reset();
            last_column_of_key[slot] = column;
        }
        slot_of_column_[column] = slot;
    }
    header_ = {};
    keys_ = std::make_shared<const KeySet>(std::move(keys));
    spans_.assign(keys_->size(), {});
    if (keys_known_ && row_1_read) {
        keys_known_(keys_);
    }
}

void RecordsBuilder::take_value(const SheetCell& cell, std::size_t slot)
{
    if (!keeps_records()) {
        return;
    }
    if (is_text(cell.value)) {
        try {
            check_table_value(cell.value.text, file_, sheet_, cell.position);
        } catch (const RefusedValueError&) {
            row_failure_ = std::current_exception();
            give_up_records();
            return;
        }
    }
    const std::size_t shared_size = shared_text_ ? shared_text_->size() : 0;
    ReplaceDict::Span& span = spans_[slot];
    if (cell.shared_index != SheetCell::kNotShared && shared_text_) {
        span.offset = static_cast<std::uint32_t>(cell.value.text.data() - shared_text_->data());
        span.size = static_cast<std::uint32_t>(cell.value.text.size());
        row_uses_shared_ = true;
    } else {
        std::string number;
        const std::string_view text = cell_text(cell.value, number);
        span.offset = static_cast<std::uint32_t>(shared_size + own_.size());
        span.size = static_cast<std::uint32_t>(text.size());
        own_ += text;
    }
    text_bytes_ += span.size;
    row_has_values_ = true;
}

void RecordsBuilder::close_row()
{
    if (keeps_records() && text_bytes_ > kMaxTableTextBytes) {
        row_failure_ = std::make_exception_ptr(
            TableTooLargeError(file_ + ": sheet \"" + sheet_ + "\" gives more than " + kMaxTableTextBytesText +
                               " of values by row " + std::to_string(open_row_ + 1)));
        give_up_records();
    }
    if (keeps_records()) {
        if (!row_has_values_) {
            records_.emplace_back(keys_, nullptr, std::string_view(), kAllEmpty);
        } else if (row_uses_shared_) {
            records_.emplace_back(keys_, shared_text_, own_, spans_);
        } else {
            // A row of own texts only need not keep the shared strings alive.
            const std::size_t shared_size = shared_text_ ? shared_text_->size() : 0;
            for (ReplaceDict::Span& span : spans_) {
                if (span.size != 0) {
                    span.offset -= static_cast<std::uint32_t>(shared_size);
                }
            }
            records_.emplace_back(keys_, nullptr, own_, spans_);
        }
    }
    own_.clear();
    std::fill(spans_.begin(), spans_.end(), ReplaceDict::Span{});
    row_has_values_ = false;
    row_uses_shared_ = false;
}

void RecordsBuilder::give_up_records()
{
    ReplaceDictList().swap(records_);
}

bool RecordsBuilder::keeps_records() const
{
    return !header_failure_ && !too_many_values_ && !row_failure_;
}

}  // namespace quorvane
