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
    own_.reserve(length);
    spans_.reserve(values.size());
    for (const std::string& value : values) {
        spans_.push_back({static_cast<std::uint32_t>(own_.size()),
                          static_cast<std::uint32_t>(value.size())});
        own_ += value;
    }
}

ReplaceDict::ReplaceDict(Keys keys, SharedText shared, std::string own, std::vector<Span> spans)
    : keys_(std::move(keys)), shared_(std::move(shared)), own_(std::move(own)), spans_(std::move(spans))
{
    assert(keys_ && (spans_.empty() || spans_.size() == keys_->size()));
    assert(std::all_of(spans_.begin(), spans_.end(), [&](const Span& span) {
        const std::size_t shared_size = shared_ ? shared_->size() : 0;
        return span.offset < shared_size ? span.offset + std::size_t{span.size} <= shared_size
                                         : span.offset + std::size_t{span.size} <= shared_size + own_.size();
    }));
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
