// The process's two text streams. Each line is written whole under one lock, so lines from
// several threads never mix; a stream that is closed or missing drops the line. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Diagnostic lines: standard output, line + "\n". The stream holds them back as it is set to
// (line by line on a terminal, in blocks otherwise): a batch run writes dozens per document,
// and a write for each would cost more than the document. flush_stdout() sends them out.
void write_stdout_line(const std::string& line);

// Diagnostic lines that each end in a line feed already, such as a record's trace lines, in
// one write.
void write_stdout_lines(std::string_view lines);

// Sends out the diagnostic lines that standard output still holds.
void flush_stdout();

// Failure descriptions: standard error, line + "\n", flushed, after the diagnostic lines
// written before it.
void write_stderr_line(const std::string& line);

}  // namespace quorvane
