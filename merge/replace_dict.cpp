/*
 * Keeps a record's values as one block of memory: the spans, one per key, then the bytes of the
 * record's own text. A span whose offset lies below the size of the shared text points there, any
 * other into the own text. The constructors lay the block out, find() reads it through value(),
 * and a copy clones the block while it shares the keys and the shared text.
 */
#include "merge/replace_dict.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "merge/errors.h"
#include "texts/messages.h"

namespace quorvane {

ReplaceDict::ReplaceDict() : keys_(std::make_shared<const KeySet>()) {}

ReplaceDict::ReplaceDict(Keys keys, const std::vector<std::string>& values) : keys_(std::move(keys))
{
    assert(keys_ && keys_->size() == values.size());
    std::string own;
    std::vector<Span> spans;
    for (const std::string& value : values) {
        if (own.size() + value.size() > std::numeric_limits<std::uint32_t>::max()) {
            // The table's bounds keep a read table far below this.
            throw TableTooLargeError(texts::record_values_too_large());
        }
        // The offset is taken before the value is appended: "ab" and "c" give the spans {0, 2} and
        // {2, 1}. They count from the own text's start, as there is no shared text here.
        spans.push_back({static_cast<std::uint32_t>(own.size()), static_cast<std::uint32_t>(value.size())});
        own += value;
    }
    *this = ReplaceDict(keys_, nullptr, own, spans);
}

ReplaceDict::ReplaceDict(Keys keys, SharedText shared, std::string_view own, std::span<const Span> spans)
    : keys_(std::move(keys)), shared_(std::move(shared))
{
    assert(keys_ && (spans.empty() || spans.size() == keys_->size()));
    // Without spans the block stays null, which value() reads as empty for every key.
    if (spans.empty()) {
        return;
    }
    const std::size_t spans_bytes = spans.size() * sizeof(Span);
    block_ = std::make_unique_for_overwrite<char[]>(spans_bytes + own.size());
    std::memcpy(block_.get(), spans.data(), spans_bytes);
    std::memcpy(block_.get() + spans_bytes, own.data(), own.size());
}

ReplaceDict::ReplaceDict(const ReplaceDict& other) : keys_(other.keys_), shared_(other.shared_)
{
    if (other.block_) {
        const std::size_t size = other.block_size();
        block_ = std::make_unique_for_overwrite<char[]>(size);
        std::memcpy(block_.get(), other.block_.get(), size);
    }
}

ReplaceDict& ReplaceDict::operator=(const ReplaceDict& other)
{
    // The copy is complete before it is moved in, so an allocation that throws leaves this record
    // as it was.
    if (this != &other) {
        *this = ReplaceDict(other);
    }
    return *this;
}

// The own text ends where its last value ends.
std::size_t ReplaceDict::block_size() const
{
    // The block's length is stored nowhere. With 10 shared bytes and the spans {4, 3}, {10, 5} and
    // {15, 2}, the own text takes max(5, 7) = 7 bytes after the three spans. Needs a block:
    // callers check for null first.
    const std::size_t shared_size = shared_ ? shared_->size() : 0;
    std::size_t own_size = 0;
    for (std::size_t index = 0; index < size(); ++index) {
        Span span;
        std::memcpy(&span, block_.get() + index * sizeof(Span), sizeof(Span));
        if (span.offset >= shared_size) {
            own_size = std::max<std::size_t>(own_size, span.offset - shared_size + span.size);
        }
    }
    return size() * sizeof(Span) + own_size;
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
    // A key with an empty value gives an empty view, not nullopt. The view points into this
    // record's block or the shared text and must not outlive them.
    for (std::size_t index = 0; index < size(); ++index) {
        if ((*keys_)[index] == key) {
            return value(index);
        }
    }
    return std::nullopt;
}

}  // namespace quorvane
