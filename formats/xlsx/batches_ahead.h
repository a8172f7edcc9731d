// Reads one part of a package ahead: a thread of its own unpacks it, checks it with XmlChecker
// and cuts the content of one container element into batches of whole children where the
// check marks the children's ends, while the caller parses the batches. Internal to the .xlsx
// reader.
//
// The caller only ever gets text the check has passed. A failure of the check or of unpacking
// comes in the place among the batches where it was found: a failure the caller meets parsing
// a batch comes before any found in text after that batch.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "formats/package/package.h"

namespace quorvane::xlsx {

// Whole children of the container, cut at the container's end or at the last end of a child
// in the bytes unpacked so far once they make a sixteenth of a megabyte: a batch holds at most
// that and one chunk of the unpacking, or one child. `offset` is where `text` starts in the
// part; parts in UTF-16 come as UTF-8, their offsets counted in that form.
struct TextBatch {
    std::string text;
    std::size_t offset = 0;
};

// The part without its container's content, which stood at [content_begin, content_end) of
// the part (both npos when there was no container).
struct OutsideText {
    std::string text;
    std::size_t content_begin = std::string::npos;
    std::size_t content_end = std::string::npos;
};

class BatchesAhead {
public:
    // Starts reading `part`: the container is the first element whose local name is `container`
    // at `container_depth` (0 is the root element); an empty name takes the whole part as
    // outside text. `package` must outlive this reader and be left to it until it ends.
    BatchesAhead(const Package& package, std::string_view part, std::string_view container, int container_depth);
    // Stops the reading wherever it is.
    ~BatchesAhead();

    BatchesAhead(const BatchesAhead&) = delete;
    BatchesAhead& operator=(const BatchesAhead&) = delete;

    // The next batch in document order, or nothing once all have come. Throws the reading's
    // failure when that comes next: DamagedPackageError naming the part, or what unpacking threw.
    std::optional<TextBatch> next();
    // A batch's text, once parsed, for the next batches to reuse.
    void give_back(std::string text);
    // Once next() has given nothing: the text outside the container's content.
    OutsideText outside();

private:
    void read_all();
    // On the reading thread: passes a batch to the caller once few enough wait.
    void hand_on(TextBatch batch);
    std::string spare_text();

    const Package& package_;
    std::string part_;
    std::string container_;
    int container_depth_;

    // Shared with the reading thread: batches cut and not yet taken, texts given back to
    // reuse, and what lies outside the container once the part has ended.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TextBatch> waiting_;
    std::vector<std::string> spare_;
    OutsideText outside_;
    bool ended_ = false;
    // Set under the mutex; also read between chunks without it, to stop a long part early.
    std::atomic<bool> stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace quorvane::xlsx
