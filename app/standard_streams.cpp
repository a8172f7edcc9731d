#include "app/standard_streams.h"

#include <cstdio>
#include <mutex>

#include "formats/command_line.h"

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
void write_held_line(std::FILE* stream, const std::string& line)
{
    if (stream != nullptr) {
        write_line(stream, line);
    }
}

}  // namespace

void write_stdout_line(const std::string& line)
{
    const std::lock_guard lock(streams_mutex());
    write_held_line(stdout, line);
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
    write_held_line(stderr, line);
    flush_held(stderr);
}

}  // namespace quorvane
