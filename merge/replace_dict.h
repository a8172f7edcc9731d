// A replacement record (replace_dict): an ordered map from key text to value text for one
// data row of the replacement table. The keys come from the header row and are shared by
// every record of one table, so a table of many rows holds its keys once. A record's values
// lie in a text shared by the records of its table (the workbook's shared strings, so that a
// text used in many cells is held once) or in the record's own text, so a row costs little
// more than its values' own text.
// Plain value type: any thread may use its own copy; the shared text is never changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "merge/key_set.h"

namespace quorvane {

class ReplaceDict {
public:
    using Keys = std::shared_ptr<const KeySet>;
    using SharedText = std::shared_ptr<const std::string>;

    // Where a value lies: `offset` counts through the shared text and then on through the
    // record's own text, as if they were one.
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };

    ReplaceDict();
    // `values` holds one value per key, in the same order.
    ReplaceDict(Keys keys, const std::vector<std::string>& values);
    // One span per key, in the same order, into `shared` (may be null) and then `own`; no spans
    // at all make every value empty.
    ReplaceDict(Keys keys, SharedText shared, std::string_view own, std::span<const Span> spans);

    ReplaceDict(const ReplaceDict& other);
    ReplaceDict& operator=(const ReplaceDict& other);
    ReplaceDict(ReplaceDict&&) noexcept = default;
    ReplaceDict& operator=(ReplaceDict&&) noexcept = default;

    // Builds a record from pairs as a spreadsheet row would: a key seen again keeps its first
    // place and takes the later value.
    static ReplaceDict from_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);

    std::size_t size() const { return keys_->size(); }
    const std::string& key(std::size_t index) const { return (*keys_)[index]; }
    std::string_view value(std::size_t index) const
    {
        if (!block_) {
            return {};
        }
        Span span;
        std::memcpy(&span, block_.get() + index * sizeof(Span), sizeof(Span));
        const std::size_t shared_size = shared_ ? shared_->size() : 0;
        if (span.offset < shared_size) {
            return std::string_view(*shared_).substr(span.offset, span.size);
        }
        return {own_text() + (span.offset - shared_size), span.size};
    }
    const KeySet& keys() const { return *keys_; }
    const Keys& shared_keys() const { return keys_; }

    // The value of `key`, or nothing when the record has no such key.
    std::optional<std::string_view> find(std::string_view key) const;

private:
    const char* own_text() const { return block_.get() + size() * sizeof(Span); }
    std::size_t block_size() const;

    Keys keys_;
    SharedText shared_;
    // The spans, one per key, and then the own text: one allocation a record, so that a table
    // of many rows pays one small object and one block a row. Null when every value is empty.
    std::unique_ptr<char[]> block_;
};

// replace_dict_list: every record of one table, in row order.
using ReplaceDictList = std::vector<ReplaceDict>;

}  // namespace quorvane
