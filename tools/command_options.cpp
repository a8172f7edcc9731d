/*
 * Turns the argument list into one alternative of CommandLine in two stages. The loop collects
 * options and file names and returns at once for help, version or a malformed option. The checks
 * after it judge the combination, so options may stand in any order, also between or after the
 * files. The first fault met is the one reported.
 */
#include "tools/command_options.h"

#include <charconv>
#include <optional>

#include "texts/messages.h"
#include "texts/pdf_messages.h"

namespace quorvane::tools {
namespace {

// A day: longer than any document takes, short enough that a hung converter is found.
constexpr long kLongestTimeout = 86400;

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments)
{
    RunOptions options;
    std::vector<std::string> files;
    bool check = false;
    bool json = false;
    bool mend = false;
    std::optional<std::string> output_path;
    bool options_ended = false;
    bool pdf_timeout_given = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // A lone "-" and an empty argument count as files, and so does everything after "--": "--
        // -a.docx t.xlsx" gives two files.
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h") {
            // Returns without looking at later arguments or needing any files; a malformed option
            // before it is reported instead.
            return ShowHelp{};
        } else if (argument == "--version") {
            return ShowVersion{};
        } else if (argument == "--quiet" || argument == "-q") {
            options.quiet = true;
        } else if (argument == "--log") {
            if (index + 1 == arguments.size()) {
                return UsageError{texts::option_needs_file("--log")};
            }
            // Stepping the index here keeps the loop from reading the value again as an option or
            // a file. The value is taken whatever it starts with, and a repeated option keeps its
            // last value.
            options.log_path = arguments[++index];
        } else if (argument == "--pdf") {
            options.pdf = true;
        } else if (argument == "--pdf-only") {
            options.pdf_only = true;
        } else if (argument == "--soffice") {
            if (index + 1 == arguments.size()) {
                return UsageError{texts::converter_option_needs_program()};
            }
            options.converter = arguments[++index];
        } else if (argument == "--pdf-timeout") {
            if (index + 1 == arguments.size()) {
                return UsageError{texts::timeout_option_needs_seconds()};
            }
            const std::string& text = arguments[++index];
            long seconds = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
            // The whole argument must be a number: "30s" stops at the "s" and is refused, as are
            // "0", "86401" and a number too large for long.
            if (error != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > kLongestTimeout) {
                return UsageError{texts::timeout_option_out_of_range(text, kLongestTimeout)};
            }
            options.pdf_timeout = std::chrono::seconds(seconds);
            // The timeout has a default of 30, so its value cannot show whether the option was
            // given; "--pdf-timeout 30" without a PDF option must still be refused below.
            pdf_timeout_given = true;
        } else if (argument == "--check") {
            check = true;
        } else if (argument == "--json") {
            json = true;
        } else if (argument == "--mend") {
            mend = true;
        } else if (argument == "--output") {
            if (index + 1 == arguments.size()) {
                return UsageError{texts::option_needs_file("--output")};
            }
            output_path = arguments[++index];
        } else {
            return UsageError{texts::unknown_option(argument)};
        }
    }
    // Comes before the combination checks, so a wrong number of files is reported ahead of options
    // that do not go together.
    if (files.size() != 2) {
        return UsageError{files.size() < 2 ? texts::files_missing() : texts::files_too_many()};
    }
    if (check && mend) {
        return UsageError{texts::check_and_mend_together()};
    }
    if (json && !check) {
        return UsageError{texts::option_goes_with("--json", "--check")};
    }
    if (output_path && !mend) {
        return UsageError{texts::option_goes_with("--output", "--mend")};
    }
    // A check or a mend has no field for these, so they are refused rather than silently dropped.
    if ((check || mend) && (options.log_path || options.quiet)) {
        return UsageError{texts::run_options_with_check_or_mend()};
    }
    if (options.pdf && options.pdf_only) {
        return UsageError{texts::pdf_options_together()};
    }
    if ((check || mend) && (options.pdf || options.pdf_only)) {
        return UsageError{texts::pdf_options_with_check_or_mend()};
    }
    // Either PDF option will do, since both convert documents.
    if ((options.converter || pdf_timeout_given) && !options.pdf && !options.pdf_only) {
        return UsageError{texts::converter_options_without_pdf()};
    }
    // The checks above leave at most one of check and mend set, so the order of these two branches
    // does not matter. The first file is the template, the second the table.
    if (check) {
        return CheckOptions{files[0], files[1], json};
    }
    if (mend) {
        return MendOptions{files[0], files[1], output_path};
    }
    options.template_path = files[0];
    options.table_path = files[1];
    return options;
}

std::string help_text()
{
    return texts::batch_help();
}

}  // namespace quorvane::tools
