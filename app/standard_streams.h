// The process's two text streams. Each line goes out in one write, so lines from several
// threads never mix; a stream that is closed or missing drops the line. Any thread.
#pragma once

#include <string>

namespace quorvane {

// Diagnostic lines: standard output, line + "\n", flushed.
void write_stdout_line(const std::string& line);

// Failure descriptions: standard error, line + "\n", flushed.
void write_stderr_line(const std::string& line);

}  // namespace quorvane
