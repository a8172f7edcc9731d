// A replacement record (replace_dict): an ordered map from key text to value text for one
// data row of the replacement table. The keys come from the header row and are shared by
// every record of one table, so a table of many rows holds its keys once; a record holds its
// values in one block of text, so a row costs little more than its values' own text.
// Plain value type: any thread may use its own copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "merge/key_set.h"

namespace quorvane {

class ReplaceDict {
public:
    using Keys = std::shared_ptr<const KeySet>;

    ReplaceDict();
    // `values` holds one value per key, in the same order.
    ReplaceDict(Keys keys, const std::vector<std::string>& values);
    // `values_text` holds the values one after another, and value i ends at value_ends[i].
    ReplaceDict(Keys keys, std::string values_text, std::vector<std::uint32_t> value_ends);

    // Builds a record from pairs as a spreadsheet row would: a key seen again keeps its first
    // place and takes the later value.
    static ReplaceDict from_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);

    std::size_t size() const { return value_ends_.size(); }
    const std::string& key(std::size_t index) const { return (*keys_)[index]; }
    std::string_view value(std::size_t index) const
    {
        const std::uint32_t start = index == 0 ? 0 : value_ends_[index - 1];
        return std::string_view(values_text_).substr(start, value_ends_[index] - start);
    }
    const KeySet& keys() const { return *keys_; }
    const Keys& shared_keys() const { return keys_; }

    // The value of `key`, or nothing when the record has no such key.
    std::optional<std::string_view> find(std::string_view key) const;

private:
    Keys keys_;
    std::string values_text_;
    std::vector<std::uint32_t> value_ends_;
};

// replace_dict_list: every record of one table, in row order.
using ReplaceDictList = std::vector<ReplaceDict>;

}  // namespace quorvane
