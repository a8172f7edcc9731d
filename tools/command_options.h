// The command line of quorvane-batch, read into what the run needs. Pure: no input, no output.
//
//   quorvane-batch [--log FILE] [--quiet] TEMPLATE.docx TABLE.xlsx
//   quorvane-batch --help | --version
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvane::tools {

struct RunOptions {
    std::string template_path;
    std::string table_path;
    // Where the run log is appended; none is written without it.
    std::optional<std::string> log_path;
    // Leaves out the replacement trace lines; the path lines stay.
    bool quiet = false;
};

struct ShowHelp {};
struct ShowVersion {};

// Wrong arguments, in one line that names what is wrong.
struct UsageError {
    std::string message;
};

using CommandLine = std::variant<RunOptions, ShowHelp, ShowVersion, UsageError>;

// `arguments` without the program's own name. "--" ends the options, for files whose names
// start with "-".
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// The text --help prints: every option and every exit status.
std::string help_text();

}  // namespace quorvane::tools
