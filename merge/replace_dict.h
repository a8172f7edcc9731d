// A replacement record (replace_dict): an ordered map from key text to value text for one
// data row of the replacement table. The keys come from the header row and are shared by
// every record of one table, so a table of many rows holds its keys once.
// Plain value type: any thread may use its own copy.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

class ReplaceDict {
public:
    using Keys = std::shared_ptr<const std::vector<std::string>>;

    ReplaceDict() = default;
    // `keys` must be distinct; `values` holds one value per key, in the same order.
    ReplaceDict(Keys keys, std::vector<std::string> values);

    // Builds a record from pairs as a spreadsheet row would: a key seen again keeps its first
    // place and takes the later value.
    static ReplaceDict from_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);

    std::size_t size() const { return values_.size(); }
    const std::string& key(std::size_t index) const { return (*keys_)[index]; }
    const std::string& value(std::size_t index) const { return values_[index]; }

    // The value of `key`, or nullptr when the record has no such key.
    const std::string* find(std::string_view key) const;

private:
    Keys keys_ = std::make_shared<const std::vector<std::string>>();
    std::vector<std::string> values_;
};

// replace_dict_list: every record of one table, in row order.
using ReplaceDictList = std::vector<ReplaceDict>;

}  // namespace quorvane
