// How quorvane-batch stops when it is asked to: SIGINT (Ctrl-C), SIGTERM and SIGHUP (the
// terminal closed); on Windows Ctrl-C, Ctrl-Break and the console being closed. The process
// does not end where it stands, which would leave the temporary of the save in hand in the
// user's folder: the save finishes, no further one starts, one line on standard error says how
// many documents were written of how many and that none is half-written, and then the process
// ends by the same signal (on Windows with STATUS_CONTROL_C_EXIT), so that a shell sees 128 +
// its number and a script's loop stops as it expects.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "texts/messages.h"
#include "tools/progress_bar.h"

namespace quorvane::tools {

// The line a stop prints: what stopped the run, the documents written, and the run's count of
// records when the table has been read. Pure but for the message language.
std::string stopped_line(texts::StopCause cause, std::size_t written, std::optional<std::size_t> count);

// When a stop is under way, waits for it to end the process; returns at once otherwise. For a
// failure that may be the stop's own doing (the processes it ended, the folders it removed),
// which must not be told, nor end the process with another status.
void wait_for_a_stop_under_way();

// Watches for the stop signals from its construction for the rest of the process. Made once,
// on the main thread before any other thread starts: on POSIX the signals are then blocked in
// every thread and taken by a watching thread of its own. Throws ResourceError when that
// thread cannot be started.
class CleanStop {
public:
    // `erase_line` when standard error is a terminal that may show the progress bar: the
    // line then replaces it. `bar` is retired first, which writes the lines it holds and
    // draws it no more; it is let go when this object ends.
    CleanStop(bool erase_line, ProgressBar& bar);
    ~CleanStop();
    CleanStop(const CleanStop&) = delete;
    CleanStop& operator=(const CleanStop&) = delete;

    // The run's count of records, once the table has been read. Any thread.
    void set_record_count(std::size_t count);

    // Work a stop does after the saves have settled and before the process ends: ending the
    // processes the run started and removing its temporary folders, which no unwinding will
    // reach. Once, before the work it undoes begins; any thread.
    void set_stop_work(std::function<void()> work);
};

}  // namespace quorvane::tools
