// The batch run without a window: the same engine as the "开始" button, driven from the
// command line, for benchmarks and end-to-end tests.
//
//   batch_run --log LOGFILE TEMPLATE.docx TABLE.xlsx
//
// Paths are taken against the working folder. Diagnostic lines go to standard output; the run
// log is appended to LOGFILE exactly as the log panel would receive it, and a log line that
// cannot be written ends the run. Exit status: 0 after the last record, 1 on a failure (its
// description on standard error), 2 on wrong arguments, including a log file that is the
// template or the table.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "formats/command_line.h"
#include "formats/file_system.h"
#include "merge/batch_run.h"
#include "texts/texts.h"

namespace {

constexpr std::string_view kUsage = "usage: batch_run --log LOGFILE TEMPLATE.docx TABLE.xlsx\n";

void write_line(std::FILE* stream, const std::string& line)
{
    std::string whole = line;
    whole.push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), stream);
}

int run(const std::string& log_argument, const std::string& word_argument,
        const std::string& excel_argument)
{
    const std::string log_path = quorvane::absolute_path(log_argument);
    const std::string word_path = quorvane::absolute_path(word_argument);
    const std::string excel_path = quorvane::absolute_path(excel_argument);
    if (quorvane::is_same_file(log_path, word_path) || quorvane::is_same_file(log_path, excel_path)) {
        write_line(stderr, log_path + ": the log file cannot be the template or the table");
        return 2;
    }
    quorvane::AppendingFile log(log_path);
    quorvane::run_batch(
        word_path, excel_path, [](const std::string& line) { write_line(stdout, line); },
        [&](const std::string& line) { log.append(quorvane::texts::kLogPrefix + line + '\n'); });
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A closed standard output drops the diagnostic lines; the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    quorvane::prepare_standard_streams();
    const std::vector<std::string> arguments = quorvane::utf8_arguments(argc, argv);
    if (arguments.size() != 5 || arguments[1] != "--log") {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
        return 2;
    }
    try {
        return run(arguments[2], arguments[3], arguments[4]);
    } catch (const std::exception& failure) {
        std::fflush(stdout);
        write_line(stderr, failure.what());
        return 1;
    }
}
