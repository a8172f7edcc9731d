#include "merge/replace_dict.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <stdexcept>

namespace quorvane {

ReplaceDict::ReplaceDict() : keys_(std::make_shared<const KeySet>()) {}

ReplaceDict::ReplaceDict(Keys keys, const std::vector<std::string>& values) : keys_(std::move(keys))
{
    assert(keys_ && keys_->size() == values.size());
    std::size_t length = 0;
    for (const std::string& value : values) {
        length += value.size();
    }
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a record's values pass 4 GiB");
    }
    values_text_.reserve(length);
    value_ends_.reserve(values.size());
    for (const std::string& value : values) {
        values_text_ += value;
        value_ends_.push_back(static_cast<std::uint32_t>(values_text_.size()));
    }
}

ReplaceDict::ReplaceDict(Keys keys, std::string values_text, std::vector<std::uint32_t> value_ends)
    : keys_(std::move(keys)), values_text_(std::move(values_text)), value_ends_(std::move(value_ends))
{
    assert(keys_ && keys_->size() == value_ends_.size());
    assert(value_ends_.empty() || value_ends_.back() == values_text_.size());
}

ReplaceDict ReplaceDict::from_pairs(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::vector<std::string> keys;
    std::vector<std::string> values;
    for (const auto& [key, value] : pairs) {
        const auto known = std::find(keys.begin(), keys.end(), key);
        if (known == keys.end()) {
            keys.push_back(key);
            values.push_back(value);
        } else {
            values[static_cast<std::size_t>(known - keys.begin())] = value;
        }
    }
    return ReplaceDict(std::make_shared<const KeySet>(std::move(keys)), values);
}

std::optional<std::string_view> ReplaceDict::find(std::string_view key) const
{
    for (std::size_t index = 0; index < size(); ++index) {
        if ((*keys_)[index] == key) {
            return value(index);
        }
    }
    return std::nullopt;
}

}  // namespace quorvane
