// The edge between the process and its caller: arguments in, text out. Everything past this
// edge speaks UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The program's arguments, its own name first, as UTF-8 text. On Windows `argv` holds them in
// the ANSI code page, which cannot hold every file name, so they are read again from the
// system in UTF-16.
std::vector<std::string> utf8_arguments(int argc, char** argv);

#ifdef _WIN32
// One argument of a command line for a program Windows starts, as its C runtime splits it: in
// quotes, with the backslashes before a quote doubled and the quote escaped.
std::wstring quoted_argument(const std::wstring& argument);
#endif

// Opens standard input, output and error on the null device where the process was started
// with them closed, before any file is opened: the system gives a new file the lowest free
// descriptor, and a diagnostic line would then land in a log, an output or an input. On
// Windows a missing standard handle stays missing: writes to it fail and are dropped.
void open_missing_standard_streams();

// Standard output and error carry UTF-8 text with line feeds on every system: on Windows they
// are switched to binary, so that no line feed becomes CR LF, and the console is told that
// the text is UTF-8. Standard output, unless a terminal, is held back in blocks of 64 KiB.
// Called before anything is written; calls open_missing_standard_streams() first.
void prepare_standard_streams();

// Whether `stream` is a terminal (a console on Windows).
bool is_terminal(std::FILE* stream);

// `line` and a line feed, in a buffer of the calling thread that the thread's next call
// reuses: a run writes tens of thousands of lines, each in one write.
const std::string& with_line_feed(std::string_view line);

// Writes `line` and a line feed to `stream` in one write. A failed write (no console, a closed
// pipe) is dropped: the lines written so are messages, which have nowhere else to go.
void write_line(std::FILE* stream, std::string_view line);

}  // namespace quorvane
