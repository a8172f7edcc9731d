#include "formats/xlsx/batches_ahead.h"

#include <functional>
#include <utility>

#include "formats/package/xml_check.h"
#include "formats/thread_start.h"
#include "formats/utf8.h"

namespace quorvane::xlsx {
namespace {

// A batch is cut once it holds this much, at the last end of a child unpacked so far, so it
// holds up to one chunk of the unpacking more. Small enough that a batch and its parsed tree
// stay well under a megabyte, large enough that the cost of a batch is lost in its content.
constexpr std::size_t kBatchBytes = 1 << 16;

// Enough for the reading to go on while the caller parses: one batch waits while the caller
// parses another and the next is cut. More only takes memory.
constexpr std::size_t kBatchesWaiting = 1;

// Thrown through the unpacking to end the reading when the caller has gone.
struct Stopped {};

// Cuts a part, as the check passes it, where the check's marks say the container's children
// end, and passes what it cuts on as UTF-8 (Utf8Stream): a part in UTF-16 is cut where the
// check marks it, and the offsets of what is passed on count in its UTF-8 form, the one the
// parsers see.
class Cutter {
public:
    Cutter(std::function<void(TextBatch)> hand_on, std::function<std::string()> spare_text)
        : hand_on_(std::move(hand_on)), spare_text_(std::move(spare_text)),
          utf8_([this](std::string_view text) { into_->append(text); })
    {
    }

    // The next bytes of the part, once the check has passed them, and its marks so far.
    void take(std::string_view chunk, const XmlChecker::ContentMarks& marks)
    {
        unpassed_.append(chunk);
        if (marks.begin != std::string::npos && outside_.content_begin == std::string::npos) {
            pass(marks.begin, outside_.text);
            outside_.content_begin = passed_;
        }
        if (outside_.content_begin != std::string::npos && outside_.content_end == std::string::npos) {
            if (marks.end != std::string::npos) {
                cut(marks.end);
                outside_.content_end = passed_;
            } else if (marks.last_child_end != std::string::npos &&
                       marks.last_child_end - unpassed_begin_ >= kBatchBytes) {
                cut(marks.last_child_end);
            }
        }
        if (outside_.content_begin == std::string::npos || outside_.content_end != std::string::npos) {
            pass(unpassed_begin_ + unpassed_.size(), outside_.text);
        }
    }

    // The part has ended and passed the check.
    OutsideText finish() { return std::move(outside_); }

private:
    // Passes on the part up to offset `end` as a batch.
    void cut(std::size_t end)
    {
        if (end == unpassed_begin_) {
            return;
        }
        TextBatch batch{spare_text_(), passed_};
        pass(end, batch.text);
        hand_on_(std::move(batch));
    }

    // Appends the part up to offset `end`, as UTF-8, to `into`.
    void pass(std::size_t end, std::string& into)
    {
        const std::size_t count = end - unpassed_begin_;
        const std::size_t size_before = into.size();
        into_ = &into;
        utf8_.feed(std::string_view(unpassed_).substr(0, count));
        passed_ += into.size() - size_before;
        unpassed_.erase(0, count);
        unpassed_begin_ = end;
    }

    std::function<void(TextBatch)> hand_on_;
    std::function<std::string()> spare_text_;
    // The part's bytes not yet passed on, which start at offset unpassed_begin_ of the part,
    // and how many bytes of UTF-8 have been passed on.
    std::string unpassed_;
    std::size_t unpassed_begin_ = 0;
    std::size_t passed_ = 0;
    std::string* into_ = nullptr;
    Utf8Stream utf8_;
    OutsideText outside_;
};

}  // namespace

BatchesAhead::BatchesAhead(const Package& package, std::string_view part, std::string_view container,
                           int container_depth)
    : package_(package), part_(part), container_(container), container_depth_(container_depth),
      thread_(starting_thread(texts::ThreadTask::ReadTable, [this] { return std::thread([this] { read_all(); }); }))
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
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !waiting_.empty() || ended_ || failure_; });
    if (!waiting_.empty()) {
        TextBatch batch = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        changed_.notify_all();
        return batch;
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    return std::nullopt;
}

OutsideText BatchesAhead::outside()
{
    const std::lock_guard lock(mutex_);
    return std::move(outside_);
}

void BatchesAhead::give_back(std::string text)
{
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(text));
}

void BatchesAhead::hand_on(TextBatch batch)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || waiting_.size() < kBatchesWaiting; });
    if (stopping_) {
        throw Stopped{};
    }
    waiting_.push_back(std::move(batch));
    lock.unlock();
    changed_.notify_all();
}

std::string BatchesAhead::spare_text()
{
    const std::lock_guard lock(mutex_);
    if (spare_.empty()) {
        return {};
    }
    std::string text = std::move(spare_.back());
    spare_.pop_back();
    text.clear();
    return text;
}

void BatchesAhead::read_all()
{
    try {
        XmlChecker checker(package_.name(), part_);
        if (!container_.empty()) {
            checker.mark_content_of(container_, static_cast<std::size_t>(container_depth_));
        }
        Cutter cutter([this](TextBatch batch) { hand_on(std::move(batch)); }, [this] { return spare_text(); });
        package_.stream(part_, [&](std::string_view chunk) {
            if (stopping_) {
                throw Stopped{};
            }
            // The check comes first, so that nothing it refuses is ever cut into a batch.
            checker.feed(chunk);
            cutter.take(chunk, checker.content_marks());
        });
        checker.finish();
        OutsideText outside = cutter.finish();
        const std::lock_guard lock(mutex_);
        outside_ = std::move(outside);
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
