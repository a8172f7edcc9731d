// The batch run's second core: a worker thread fills the records in order, dozens ahead of the
// thread that writes them, so that one copy is filled and deflated while the last is written.
//
// What the worker fills is a guess that the template stays as it is: it fills every record
// from the template as read once, before the first record (read_template). The writer still
// reads the template for each record when its turn comes, and takes the record's filling only
// when it was made from the same bytes; else that record and the ones after it are filled
// again from what the writer read.
// So a template changed or removed during a run changes or ends the run at the same record as
// when each record was filled in turn.
//
// Nothing the worker does is seen before the writer takes it: a record's trace lines reach
// their sink then, on the writer's thread, so the run's lines keep their order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "merge/replace_dict.h"
#include "merge/template_cache.h"

namespace quorvane {

// What filling one record gave.
struct FilledRecord {
    // Its trace lines, each followed by a line feed; line i ends before the line feed at
    // trace_ends[i].
    std::string trace_text;
    std::vector<std::size_t> trace_ends;
    // The whole package, ready to be written; empty after a failure.
    std::string package;
    // Set when opening the template or filling the record failed; the lines written before
    // the failure are kept.
    std::exception_ptr failure;
    // The template's bytes it was filled from; null when they could not be read.
    std::shared_ptr<const std::string> template_bytes;

    void keep_trace(const std::string& line);
    // Calls `sink` with each trace line kept, in turn.
    void send_traces(const LineSink& sink) const;
};

// The template read for filling, and what reading it threw: the first record to be filled
// from it fails with that.
struct TemplateRead {
    TemplateCache cache;
    std::exception_ptr failure;
};

// Reads the template file at `word_path` now, for filling the way `way` says. For lack of
// memory the failure names the template.
TemplateRead read_template(const std::string& word_path, FillWay way);
// The same, then, once `keys` tells the keys of the records to be filled, makes ready their
// filling (TemplateCache::prepare_for) while the table is still being read. Null keys leave
// that to the first fill, and so does any failure in making it ready: that fill meets it
// again, and names its own output.
TemplateRead read_template(const std::string& word_path, FillWay way, std::future<ReplaceDict::Keys> keys);

class FillingAhead {
public:
    // Starts filling `records` (which must outlive this) from `first_read`, the template at
    // `word_path` as read before, the way it was read for. `output_path_of` names a record's
    // output in a failure for lack of memory.
    FillingAhead(std::string word_path, const ReplaceDictList& records, TemplateRead first_read,
                 std::function<std::string(const ReplaceDict&)> output_path_of);
    // Stops the worker, leaving what it has filled unwritten.
    ~FillingAhead();

    FillingAhead(const FillingAhead&) = delete;
    FillingAhead& operator=(const FillingAhead&) = delete;

    // Record `index`'s filling from `template_bytes`, the template as the writer read it for
    // that record. Records are taken in order, from 0; none after one that failed.
    FilledRecord take(std::size_t index, const std::string& template_bytes);
    // Hands back a record the writer is done with, for the worker to free. Memory is freed
    // fastest by the thread that took it: another thread's free waits for the arena the worker
    // is allocating from.
    void give_back(FilledRecord record);

private:
    // Fills from record `first` on, from `read`.
    void start(std::size_t first, TemplateRead read);
    void stop();
    // Whether the worker, once as far ahead as it may go, may go on again. Called with the
    // mutex held.
    bool has_room_to_go_on() const;
    // Moves the records given back into `to_free`, which is empty, for the worker to free
    // without the mutex. Called with the mutex held.
    void take_given_back(std::vector<FilledRecord>& to_free);
    void fill_from(std::size_t first, TemplateRead read);
    void fill(TemplateCache& word_template, const ReplaceDict& record, FilledRecord& filled) const;

    const std::string word_path_;
    const ReplaceDictList& records_;
    const FillWay way_;
    const std::function<std::string(const ReplaceDict&)> output_path_of_;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Filled records not yet taken; the first is record first_waiting_.
    std::deque<FilledRecord> filled_;
    std::size_t first_waiting_ = 0;
    std::size_t package_bytes_waiting_ = 0;
    // Records given back and not yet freed, and the bytes of their packages.
    std::vector<FilledRecord> given_back_;
    std::size_t package_bytes_given_back_ = 0;
    bool stopping_ = false;
    bool worker_ended_ = false;
    std::thread worker_;
};

}  // namespace quorvane
