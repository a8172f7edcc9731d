#include "app/standard_streams.h"

#include <cstdio>
#include <mutex>

namespace quorvane {
namespace {

std::mutex& streams_mutex()
{
    static std::mutex mutex;
    return mutex;
}

// Called with the lock held. Never with a null stream: that would flush every stream.
void flush_held(std::FILE* stream)
{
    if (stream != nullptr) {
        std::fflush(stream);
    }
}

// Called with the lock held.
void write_line(std::FILE* stream, const std::string& line)
{
    if (stream == nullptr) {
        return;
    }
    // A failed write (no console, a closed pipe) is dropped: the lines are only diagnostics.
    // The buffer is kept for the thread's next line, as a run writes tens of thousands; it
    // belongs to the thread, so that no thread can still be writing it when the program's
    // exit destroys it.
    thread_local std::string text;
    text.assign(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

void write_stdout_line(const std::string& line)
{
    const std::lock_guard lock(streams_mutex());
    write_line(stdout, line);
}

void write_stdout_lines(std::string_view lines)
{
    const std::lock_guard lock(streams_mutex());
    if (stdout != nullptr) {
        std::fwrite(lines.data(), 1, lines.size(), stdout);
    }
}

void flush_stdout()
{
    const std::lock_guard lock(streams_mutex());
    flush_held(stdout);
}

void write_stderr_line(const std::string& line)
{
    const std::lock_guard lock(streams_mutex());
    // The diagnostic lines written before it go out first, so that the two streams keep
    // their order where they meet (one terminal, one file).
    flush_held(stdout);
    write_line(stderr, line);
    flush_held(stderr);
}

}  // namespace quorvane
