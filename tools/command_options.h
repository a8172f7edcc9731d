// The command line of quorvane-batch, read into what the run needs. Pure: no input, no output.
//
//   quorvane-batch [--log FILE] [--quiet] [--pdf | --pdf-only] [--soffice PATH] [--pdf-timeout SECONDS]
//                  TEMPLATE.docx TABLE.xlsx
//   quorvane-batch --check [--json] TEMPLATE.docx TABLE.xlsx
//   quorvane-batch --mend [--output FILE] TEMPLATE.docx TABLE.xlsx
//   quorvane-batch --help | --version
#pragma once

#include <chrono>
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
    // --pdf: a PDF beside every document; --pdf-only: the PDFs without the documents.
    bool pdf = false;
    bool pdf_only = false;
    // --soffice PATH: the LibreOffice program; looked for without it.
    std::optional<std::string> converter = std::nullopt;
    // --pdf-timeout SECONDS: how long one document may take to convert.
    std::chrono::seconds pdf_timeout{30};
};

// Says what a run with these inputs would miss or fail on, writing nothing.
struct CheckOptions {
    std::string template_path;
    std::string table_path;
    // One JSON document instead of lines in the user's language.
    bool json = false;
};

// Writes a copy of the template with the table's split keys joined.
struct MendOptions {
    std::string template_path;
    std::string table_path;
    // Where the copy goes; beside the template when not given.
    std::optional<std::string> output_path;
};

struct ShowHelp {};
struct ShowVersion {};

// Wrong arguments, in one line that names what is wrong.
struct UsageError {
    std::string message;
};

using CommandLine = std::variant<RunOptions, CheckOptions, MendOptions, ShowHelp, ShowVersion, UsageError>;

// `arguments` without the program's own name. "--" ends the options, for files whose names
// start with "-".
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// The text --help prints: every option and every exit status.
std::string help_text();

}  // namespace quorvane::tools
