#include "merge/filling_ahead.h"

#include "formats/file_system.h"
#include "formats/thread_start.h"

namespace quorvane {
namespace {

// How far the worker may run ahead of the writer. Far enough that the writer does not wait
// while the worker is kept off the processor for a few milliseconds, as the window's thread
// keeps it when it adds a batch of lines to the log panel: the writer takes dozens of small
// documents in that time (with 8 records ahead, a run through the window took up to 1.4 times
// as long as the same run without it). Few bytes, for templates with large pictures, whose
// writes take long enough to cover such a pause with a few records.
// Once that far ahead it waits until half of it is taken: waking it for every record taken
// would cost a switch between threads per record.
constexpr std::size_t kRecordsAhead = 64;
constexpr std::size_t kPackageBytesAhead = std::size_t(16) << 20;
// The worker frees the records given back when it next hands one over, or, while it waits,
// once they hold this many bytes of packages.
constexpr std::size_t kPackageBytesGivenBack = kPackageBytesAhead / 4;

// `read_bytes` gives the template's bytes; a failure to read or open them is kept.
template <typename ReadBytes>
TemplateRead read_template_from(const std::string& word_path, FillWay way, ReadBytes&& read_bytes)
{
    TemplateRead read{TemplateCache(way), nullptr};
    try {
        naming_file_when_memory_runs_out(word_path, texts::FileAction::Read,
                                         [&] { read.cache.read(word_path, read_bytes()); });
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

}  // namespace

TemplateRead read_template(const std::string& word_path, FillWay way)
{
    return read_template_from(word_path, way, [&] { return read_file(word_path); });
}

TemplateRead read_template(const std::string& word_path, FillWay way, std::future<ReplaceDict::Keys> keys)
{
    TemplateRead read = read_template(word_path, way);
    if (read.failure) {
        return read;
    }
    try {
        if (const ReplaceDict::Keys known = keys.get()) {
            read.cache.prepare_for(known);
        }
    } catch (...) {
        // Left to the first fill, which fails the same way where its failure is reported.
    }
    return read;
}

void FilledRecord::keep_trace(const std::string& line)
{
    trace_text += line;
    trace_ends.push_back(trace_text.size());
    trace_text += '\n';
}

void FilledRecord::send_traces(const LineSink& sink) const
{
    // One line buffer for all: a record has dozens of lines, and the writer's thread has
    // enough to do.
    std::string line;
    std::size_t begin = 0;
    for (const std::size_t end : trace_ends) {
        line.assign(trace_text, begin, end - begin);
        sink(line);
        begin = end + 1;
    }
}

FillingAhead::FillingAhead(std::string word_path, const ReplaceDictList& records, TemplateRead first_read,
                           std::function<std::string(const ReplaceDict&)> output_path_of)
    : word_path_(std::move(word_path)), records_(records), way_(first_read.cache.way()),
      output_path_of_(std::move(output_path_of))
{
    start(0, std::move(first_read));
}

FillingAhead::~FillingAhead()
{
    stop();
}

FilledRecord FillingAhead::take(std::size_t index, const std::string& template_bytes)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !filled_.empty(); });
    const FilledRecord& guess = filled_.front();
    if (index != first_waiting_ || !guess.template_bytes || *guess.template_bytes != template_bytes) {
        lock.unlock();
        stop();
        start(index, read_template_from(word_path_, way_, [&] { return template_bytes; }));
        lock.lock();
        changed_.wait(lock, [&] { return !filled_.empty(); });
    }
    FilledRecord record = std::move(filled_.front());
    filled_.pop_front();
    ++first_waiting_;
    package_bytes_waiting_ -= record.package.size();
    const bool worker_may_go_on = has_room_to_go_on();
    lock.unlock();
    if (worker_may_go_on) {
        changed_.notify_all();
    }
    return record;
}

void FillingAhead::give_back(FilledRecord record)
{
    bool worker_to_free = false;
    {
        const std::lock_guard lock(mutex_);
        if (worker_ended_) {
            // No thread allocates beside this one any more: the record is freed here, at once.
            return;
        }
        const std::size_t before = package_bytes_given_back_;
        package_bytes_given_back_ += record.package.size();
        given_back_.push_back(std::move(record));
        worker_to_free = before < kPackageBytesGivenBack && package_bytes_given_back_ >= kPackageBytesGivenBack;
    }
    if (worker_to_free) {
        changed_.notify_all();
    }
}

void FillingAhead::start(std::size_t first, TemplateRead read)
{
    filled_.clear();
    first_waiting_ = first;
    package_bytes_waiting_ = 0;
    stopping_ = false;
    worker_ended_ = false;
    worker_ = starting_thread(texts::ThreadTask::FillDocuments, [&] {
        return std::thread([this, first, read = std::move(read)]() mutable {
            fill_from(first, std::move(read));
            const std::lock_guard lock(mutex_);
            worker_ended_ = true;
        });
    });
}

void FillingAhead::take_given_back(std::vector<FilledRecord>& to_free)
{
    to_free.swap(given_back_);
    package_bytes_given_back_ = 0;
}

bool FillingAhead::has_room_to_go_on() const
{
    return filled_.empty() || (filled_.size() <= kRecordsAhead / 2 && package_bytes_waiting_ <= kPackageBytesAhead / 2);
}

void FillingAhead::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void FillingAhead::fill_from(std::size_t first, TemplateRead read)
{
    TemplateCache& word_template = read.cache;
    // Swapped with given_back_, so that both keep their capacity.
    std::vector<FilledRecord> to_free;
    // Records of one template have much the same trace: each is given the room the last took.
    std::size_t trace_bytes = 0;
    std::size_t trace_lines = 0;
    for (std::size_t index = first; index < records_.size(); ++index) {
        to_free.clear();
        FilledRecord filled;
        filled.trace_text.reserve(trace_bytes);
        filled.trace_ends.reserve(trace_lines);
        try {
            if (index == first && read.failure) {
                std::rethrow_exception(read.failure);
            }
            fill(word_template, records_[index], filled);
        } catch (...) {
            filled.failure = std::current_exception();
            filled.package.clear();
        }
        // Kept even when they could not be opened: the writer compares them with its own read.
        filled.template_bytes = word_template.bytes();
        const bool failed = static_cast<bool>(filled.failure);
        trace_bytes = filled.trace_text.size();
        trace_lines = filled.trace_ends.size();
        {
            std::unique_lock lock(mutex_);
            if (!stopping_ && !filled_.empty() &&
                (filled_.size() >= kRecordsAhead || package_bytes_waiting_ >= kPackageBytesAhead)) {
                const auto may_go_on = [&] { return stopping_ || has_room_to_go_on(); };
                for (;;) {
                    changed_.wait(lock,
                                  [&] { return may_go_on() || package_bytes_given_back_ >= kPackageBytesGivenBack; });
                    if (may_go_on()) {
                        break;
                    }
                    take_given_back(to_free);
                    lock.unlock();
                    to_free.clear();
                    lock.lock();
                }
            }
            if (stopping_) {
                return;
            }
            package_bytes_waiting_ += filled.package.size();
            filled_.push_back(std::move(filled));
            take_given_back(to_free);
        }
        changed_.notify_all();
        if (failed) {
            return;
        }
    }
}

void FillingAhead::fill(TemplateCache& word_template, const ReplaceDict& record, FilledRecord& filled) const
{
    const std::string output_path = output_path_of_(record);
    naming_file_when_memory_runs_out(output_path, texts::FileAction::Write, [&] {
        const LineSink trace = [&](const std::string& line) { filled.keep_trace(line); };
        filled.package = word_template.fill(record, trace).to_bytes();
    });
}

}  // namespace quorvane
