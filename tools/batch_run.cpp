// The batch run without a window: the same engine as the "开始" button, driven from the
// command line, for benchmarks and end-to-end tests.
//
//   batch_run --log LOGFILE TEMPLATE.docx TABLE.xlsx
//
// Diagnostic lines go to standard output; the run log is appended to LOGFILE exactly as the
// log panel would receive it. Exit status: 0 after the last record, 1 on a failure (its
// description on standard error), 2 on wrong arguments.
#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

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

}  // namespace

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A closed standard output drops the diagnostic lines; the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    if (argc != 5 || std::string_view(argv[1]) != "--log") {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
        return 2;
    }
    const std::string log_path = argv[2];
    const std::string word_path = argv[3];
    const std::string excel_path = argv[4];

    std::ofstream log(quorvane::native_path(log_path), std::ios::binary | std::ios::app);
    if (!log) {
        write_line(stderr, log_path + ": cannot open the log file for appending");
        return 1;
    }
    try {
        quorvane::run_batch(
            word_path, excel_path, [](const std::string& line) { write_line(stdout, line); },
            [&](const std::string& line) {
                log << quorvane::texts::kLogPrefix << line << '\n';
                log.flush();
            });
    } catch (const std::exception& failure) {
        std::fflush(stdout);
        write_line(stderr, failure.what());
        return 1;
    }
    return 0;
}
