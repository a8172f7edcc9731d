#include "merge/replace_dict.h"

#include <algorithm>
#include <cassert>

namespace quorvane {

ReplaceDict::ReplaceDict(Keys keys, std::vector<std::string> values)
    : keys_(std::move(keys)), values_(std::move(values))
{
    assert(keys_ && keys_->size() == values_.size());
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
    return ReplaceDict(std::make_shared<const std::vector<std::string>>(std::move(keys)),
                       std::move(values));
}

const std::string* ReplaceDict::find(std::string_view key) const
{
    for (std::size_t index = 0; index < values_.size(); ++index) {
        if ((*keys_)[index] == key) {
            return &values_[index];
        }
    }
    return nullptr;
}

}  // namespace quorvane
