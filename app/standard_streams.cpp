#include "app/standard_streams.h"

#include <cstdio>
#include <mutex>

namespace quorvane {
namespace {

void write_line(std::FILE* stream, const std::string& line)
{
    static std::mutex mutex;
    const std::string text = line + "\n";
    const std::lock_guard lock(mutex);
    if (stream == nullptr) {
        return;
    }
    // A failed write (no console, a closed pipe) is dropped: the lines are only diagnostics.
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

void write_stdout_line(const std::string& line)
{
    write_line(stdout, line);
}

void write_stderr_line(const std::string& line)
{
    write_line(stderr, line);
}

}  // namespace quorvane
