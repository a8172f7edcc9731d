#include "formats/xlsx/batches_ahead.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "formats/package/xml_check.h"
#include "formats/package/xml_part.h"
#include "formats/utf8.h"
#include "formats/xlsx/find_near.h"

namespace quorvane::xlsx {
namespace {

// Small enough that a batch and its parsed tree stay a few megabytes, large enough that the
// cost of a batch is lost in its content.
constexpr std::size_t kBatchBytes = 1 << 17;

// Enough for the reading to go on while the caller cuts and parses, little memory: two of
// the unpacker's chunks, as much as one batch.
constexpr std::size_t kChunksWaiting = 2;

// Thrown through the unpacking to end the reading when the caller has gone.
struct Stopped {};

// Reads a part as it streams in, as a flat sequence of tags: just enough to find element
// boundaries, so that the content of one container element can go out in batches of whole
// children while everything else is kept to be parsed as one small document. It only ever
// reads text the check has passed. Offsets count from the part's start.
class BatchCutter {
public:
    BatchCutter(const Package& package, std::string_view part, std::string_view container,
                int container_depth,
                std::function<void(std::string_view text, std::size_t offset)> take_batch)
        : package_(package), part_(part), container_(container),
          container_depth_(container_depth), take_batch_(std::move(take_batch))
    {
    }

    void feed(std::string_view chunk)
    {
        buffer_.append(chunk);
        scan(false);
    }

    // The part has ended: what lies outside the container.
    OutsideText finish()
    {
        scan(true);
        if (phase_ == Phase::Inside) {
            fail("the part ends inside <" + std::string(container_) + ">");
        }
        outer_.append(buffer_);
        return {std::move(outer_), content_begin_, content_end_};
    }

private:
    enum class Kind { Start, End, Empty, Other };
    enum class Phase { Before, Inside, After };
    struct Tag {
        Kind kind = Kind::Other;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    [[noreturn]] void fail(const std::string& cause) const
    {
        package_.fail(part_, "not well-formed XML (" + cause + ")");
    }

    void scan(bool at_end)
    {
        Tag tag;
        while (next_tag(tag, at_end)) {
            const bool opens = tag.kind == Kind::Start || tag.kind == Kind::Empty;
            if (phase_ == Phase::Before) {
                if (opens && depth_ == container_depth_ && !container_.empty() &&
                    local_name(name_at(tag.begin + 1, tag.end)) == container_) {
                    content_begin_ = base_ + tag.end;
                    keep_outside(tag.end);
                    if (tag.kind == Kind::Empty) {
                        content_end_ = content_begin_;
                        phase_ = Phase::After;
                    } else {
                        phase_ = Phase::Inside;
                    }
                } else if (tag.kind == Kind::Start) {
                    ++depth_;
                } else if (tag.kind == Kind::End) {
                    --depth_;
                }
            } else if (phase_ == Phase::Inside) {
                if (tag.kind == Kind::Start) {
                    ++depth_in_content_;
                } else if (tag.kind == Kind::End) {
                    if (depth_in_content_ == 0) {
                        take_batch(tag.begin);
                        content_end_ = base_;
                        phase_ = Phase::After;
                    } else if (--depth_in_content_ == 0 && tag.end >= kBatchBytes) {
                        take_batch(tag.end);
                    }
                } else if (depth_in_content_ == 0 && tag.end >= kBatchBytes) {
                    // Empty children, comments and CDATA end a batch too, or a container of
                    // nothing else would go out as one batch of millions of nodes.
                    take_batch(tag.end);
                }
            }
        }
        if (phase_ != Phase::Inside) {
            keep_outside(position_);
        }
        if (at_end && position_ < buffer_.size()) {
            fail("unclosed markup at offset " + std::to_string(base_ + position_));
        }
    }

    // Passes on [0, end) of the buffer as a batch.
    void take_batch(std::size_t end)
    {
        if (end == 0) {
            return;
        }
        take_batch_(std::string_view(buffer_).substr(0, end), base_);
        drop_front(end);
    }

    // Moves [0, end) of the buffer to what is parsed as one document at the end.
    void keep_outside(std::size_t end)
    {
        outer_.append(buffer_, 0, end);
        drop_front(end);
    }

    void drop_front(std::size_t count)
    {
        buffer_.erase(0, count);
        base_ += count;
        position_ -= count;
        if (pending_ != std::string::npos) {
            pending_ -= count;
            resume_ -= count;
        }
    }

    // The next whole tag at or after position_; false when the buffer ends first, leaving
    // position_ at the unfinished tag so that it is scanned again with more bytes.
    bool next_tag(Tag& tag, bool at_end)
    {
        const std::size_t begin = find_near(buffer_, '<', position_);
        if (begin == std::string::npos) {
            position_ = buffer_.size();
            return false;
        }
        position_ = begin;
        const std::string_view rest = std::string_view(buffer_).substr(begin);
        // The longest opening to tell kinds apart is "<![CDATA[".
        if (rest.size() < 9 && !at_end) {
            return false;
        }
        tag = Tag{};
        tag.begin = begin;
        std::optional<std::size_t> end;
        const char second = rest.size() > 1 ? rest[1] : '\0';
        if (second != '!' && second != '?' && second != '/') {
            end = end_of_start_tag(begin);
            tag.kind = Kind::Start;
        } else if (second == '/') {
            end = end_of(begin, ">");
            tag.kind = Kind::End;
        } else if (rest.starts_with("<!--")) {
            end = end_of(begin, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            end = end_of(begin, "]]>");
        } else if (rest.starts_with("<?")) {
            end = end_of(begin, "?>");
        } else {
            end = end_of_start_tag(begin);
            tag.kind = Kind::Start;
        }
        if (!end) {
            return false;
        }
        tag.end = *end;
        if (tag.kind == Kind::Start && buffer_[tag.end - 2] == '/') {
            tag.kind = Kind::Empty;
        }
        position_ = tag.end;
        return true;
    }

    std::optional<std::size_t> end_of(std::size_t begin, std::string_view terminator)
    {
        const std::size_t from = pending_ == begin ? resume_ : begin + 1;
        const std::size_t found = buffer_.find(terminator, from);
        if (found == std::string::npos) {
            pending_ = begin;
            resume_ = std::max(from, buffer_.size() - std::min(buffer_.size(), terminator.size() - 1));
            return std::nullopt;
        }
        pending_ = std::string::npos;
        return found + terminator.size();
    }

    // Attribute values may hold ">" in quotes.
    std::optional<std::size_t> end_of_start_tag(std::size_t begin)
    {
        static constexpr std::array<bool, 256> kStops = [] {
            std::array<bool, 256> stops{};
            for (const unsigned char c : std::string_view("\"'>")) {
                stops[c] = true;
            }
            return stops;
        }();
        const std::string_view text = buffer_;
        std::size_t at = pending_ == begin ? resume_ : begin + 1;
        char quote = pending_ == begin ? quote_ : '\0';
        while (at < text.size()) {
            if (quote != '\0') {
                while (at < text.size() && text[at] != quote) {
                    ++at;
                }
                if (at == text.size()) {
                    break;
                }
                quote = '\0';
                ++at;
                continue;
            }
            while (at < text.size() && !kStops[static_cast<unsigned char>(text[at])]) {
                ++at;
            }
            if (at == text.size()) {
                break;
            }
            if (text[at] == '>') {
                pending_ = std::string::npos;
                return at + 1;
            }
            quote = text[at++];
        }
        pending_ = begin;
        resume_ = at;
        quote_ = quote;
        return std::nullopt;
    }

    std::string_view name_at(std::size_t begin, std::size_t end) const
    {
        static constexpr std::array<bool, 256> kEndsName = [] {
            std::array<bool, 256> ends{};
            for (const unsigned char c : std::string_view(" \t\r\n/>")) {
                ends[c] = true;
            }
            return ends;
        }();
        std::size_t stop = begin;
        while (stop < end && !kEndsName[static_cast<unsigned char>(buffer_[stop])]) {
            ++stop;
        }
        return std::string_view(buffer_).substr(begin, stop - begin);
    }

    const Package& package_;
    std::string_view part_;
    std::string_view container_;
    int container_depth_;
    std::function<void(std::string_view text, std::size_t offset)> take_batch_;

    Phase phase_ = Phase::Before;
    int depth_ = 0;
    int depth_in_content_ = 0;
    // The unpacked bytes not yet passed on; buffer_[0] is at offset base_ of the part.
    std::string buffer_;
    std::size_t base_ = 0;
    std::size_t position_ = 0;
    // A tag whose end has not arrived yet: where it begins, where to look on, and the quote
    // its scan stopped in.
    std::size_t pending_ = std::string::npos;
    std::size_t resume_ = 0;
    char quote_ = '\0';
    // Everything outside the container's content, and where that content stood.
    std::string outer_;
    std::size_t content_begin_ = std::string::npos;
    std::size_t content_end_ = std::string::npos;
};

}  // namespace

// Parts may be UTF-16, as the package format allows; the cutter takes UTF-8.
struct BatchesAhead::Cutting {
    BatchCutter cutter;
    Utf8Stream utf8;

    Cutting(const Package& package, std::string_view part, std::string_view container,
            int container_depth, std::function<void(std::string_view text, std::size_t offset)> take_batch)
        : cutter(package, part, container, container_depth, std::move(take_batch)),
          utf8([this](std::string_view chunk) { cutter.feed(chunk); })
    {
    }
};

BatchesAhead::BatchesAhead(const Package& package, std::string_view part, std::string_view container,
                           int container_depth)
    : package_(package), part_(part),
      cutting_(std::make_unique<Cutting>(
          package, part_, container, container_depth,
          [this](std::string_view text, std::size_t offset) {
              std::string copy;
              if (!spare_.empty()) {
                  copy = std::move(spare_.back());
                  spare_.pop_back();
              }
              copy.assign(text);
              cut_.push_back({std::move(copy), offset});
          })),
      thread_([this] { read_all(); })
{
}

BatchesAhead::~BatchesAhead()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::optional<TextBatch> BatchesAhead::next()
{
    while (cut_.empty() && !cut_all_) {
        if (std::optional<std::string> chunk = next_checked()) {
            cutting_->utf8.feed(*chunk);
            const std::lock_guard lock(mutex_);
            spare_chunks_.push_back(std::move(*chunk));
        } else {
            outside_ = cutting_->cutter.finish();
            cut_all_ = true;
        }
    }
    if (cut_.empty()) {
        return std::nullopt;
    }
    TextBatch batch = std::move(cut_.front());
    cut_.pop_front();
    return batch;
}

OutsideText BatchesAhead::outside()
{
    return std::move(outside_);
}

void BatchesAhead::give_back(std::string text)
{
    spare_.push_back(std::move(text));
}

std::optional<std::string> BatchesAhead::next_checked()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !checked_.empty() || ended_ || failure_; });
    if (!checked_.empty()) {
        std::string chunk = std::move(checked_.front());
        checked_.pop_front();
        lock.unlock();
        changed_.notify_all();
        return chunk;
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    return std::nullopt;
}

void BatchesAhead::read_all()
{
    try {
        XmlChecker checker(package_.name(), part_);
        package_.stream(part_, [&](std::string_view chunk) {
            if (stopping_) {
                throw Stopped{};
            }
            // The check comes first, so that nothing it refuses is ever cut into a batch.
            checker.feed(chunk);
            std::string copy;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || checked_.size() < kChunksWaiting; });
                if (stopping_) {
                    throw Stopped{};
                }
                if (!spare_chunks_.empty()) {
                    copy = std::move(spare_chunks_.back());
                    spare_chunks_.pop_back();
                }
            }
            // Copied unlocked: the caller may meanwhile take what waits, and no one else adds to it.
            copy.assign(chunk);
            {
                const std::lock_guard lock(mutex_);
                checked_.push_back(std::move(copy));
            }
            changed_.notify_all();
        });
        checker.finish();
        const std::lock_guard lock(mutex_);
        ended_ = true;
    } catch (const Stopped&) {
        return;
    } catch (...) {
        const std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
    changed_.notify_all();
}

}  // namespace quorvane::xlsx
