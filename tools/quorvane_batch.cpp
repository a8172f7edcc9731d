// quorvane-batch: the batch run without a window, the same engine as the "开始" button, for
// scripts, benchmarks and end-to-end tests. The command line is read by command_options.h.
//
// Paths are taken against the working folder. Diagnostic lines go to standard output; the run
// log, when asked for, is appended to its file exactly as the log panel would receive it, and
// a log line that cannot be written ends the run. Exit status: 0 after the last record, 1 on a
// failure (its description on standard error), 2 on wrong arguments, including a log file that
// is the template or the table. --check and --mend run no batch (tools/check_command.h).
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "formats/command_line.h"
#include "formats/file_system.h"
#include "merge/batch_run.h"
#include "texts/texts.h"
#include "tools/check_command.h"
#include "tools/clean_stop.h"
#include "tools/command_options.h"
#include "tools/pdf/converter_process.h"
#include "tools/pdf/pdf_making.h"
#include "tools/pdf/private_folder.h"
#include "tools/progress_bar.h"

namespace {

constexpr std::string_view kUsage = "usage: quorvane-batch [--log FILE] [--quiet] TEMPLATE.docx TABLE.xlsx";

void write_line(std::FILE* stream, const std::string& line)
{
    // The line and its line feed in one write; the buffer is kept for the next line, as a
    // run writes tens of thousands.
    thread_local std::string whole;
    whole.assign(line);
    whole.push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), stream);
}

bool is_terminal(std::FILE* stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

int run(const quorvane::tools::RunOptions& options, quorvane::tools::ProgressBar& progress,
        quorvane::tools::CleanStop& clean_stop)
{
    const std::string word_path = quorvane::absolute_path(options.template_path);
    const std::string excel_path = quorvane::absolute_path(options.table_path);
    const bool pdf = options.pdf || options.pdf_only;
    // The converters' PDFs come on their own threads: their lines, and the bar they clear and
    // draw, take turns with the run's.
    std::mutex screen;
    const bool shared_terminal = is_terminal(stdout);
    std::size_t documents_done = 0;
    std::size_t pdfs_done = 0;
    std::size_t record_count = 0;
    // Each output, a document or a PDF, is one step of the bar.
    const auto show_progress = [&] {
        progress.update(documents_done + pdfs_done, pdf ? 2 * record_count : record_count);
    };
    std::optional<quorvane::tools::PdfMaking> pdfs;
    if (pdf) {
        clean_stop.set_stop_work([] {
            quorvane::tools::end_all_converters();
            quorvane::tools::remove_all_private_folders();
        });
        pdfs.emplace(quorvane::tools::PdfRequest{options.pdf_only, options.converter, options.pdf_timeout}, word_path,
                     [&](const std::string& pdf_path) {
                         std::lock_guard hold(screen);
                         if (shared_terminal) {
                             progress.clear();
                         }
                         write_line(stdout, pdf_path);
                         ++pdfs_done;
                         show_progress();
                     });
    }
    std::unique_ptr<quorvane::AppendingFile> log;
    std::vector<quorvane::SparedFile> spared;
    bool log_made_here = false;
    if (options.log_path) {
        const std::string log_path = quorvane::absolute_path(*options.log_path);
        if (quorvane::is_same_file(log_path, word_path) || quorvane::is_same_file(log_path, excel_path)) {
            write_line(stderr, log_path + ": the log file cannot be the template or the table");
            return 2;
        }
        log_made_here = !quorvane::identity_of(log_path);
        log = std::make_unique<quorvane::AppendingFile>(log_path);
        spared.push_back({"the log", log_path});
    }
    if (pdfs) {
        pdfs->spare(spared);
    }
    // A bar on the terminal that standard output also writes to would run into its lines.
    const quorvane::LineSink to_stdout = [&](const std::string& line) {
        std::lock_guard hold(screen);
        if (shared_terminal) {
            progress.clear();
        }
        write_line(stdout, line);
    };
    // A record's trace lines in one write, each with its line feed.
    const auto traces_to_stdout = [&](std::string_view lines) {
        if (options.quiet) {
            return;
        }
        std::lock_guard hold(screen);
        if (shared_terminal) {
            progress.clear();
        }
        std::fwrite(lines.data(), 1, lines.size(), stdout);
    };
    // A record's log lines are held until the record is done, then go to the log in one write.
    std::string log_lines;
    const auto append_held_log_lines = [&] {
        if (!log_lines.empty()) {
            log->append(log_lines);
            log_lines.clear();
        }
    };
    try {
        quorvane::run_batch(
            pdfs ? pdfs->batch_template() : word_path, excel_path,
            quorvane::BatchSinks{
                to_stdout, {}, traces_to_stdout,
                [&](const std::string& line) {
                    if (log) {
                        log_lines.append(quorvane::texts::kLogPrefix).append(line).push_back('\n');
                    }
                },
                [&](std::size_t done, std::size_t) {
                    append_held_log_lines();
                    std::lock_guard hold(screen);
                    documents_done = done;
                    show_progress();
                },
                [&](std::size_t count) {
                    // A stop counts the PDFs among what was written.
                    clean_stop.set_record_count(pdf ? 2 * count : count);
                    // Before any document, so that a PDF's step of the bar knows the whole.
                    std::lock_guard hold(screen);
                    record_count = count;
                },
                [&](const std::string& path, std::size_t row) {
                    if (pdfs) {
                        pdfs->add(path, row);
                    }
                }},
            spared);
        if (pdfs) {
            pdfs->finish();
        }
    } catch (const quorvane::OutputReplacesInputError&) {
        // The log this run made, empty, would otherwise stand under an output's name.
        if (log_made_here) {
            log.reset();
            quorvane::remove_file_if_empty(spared.front().path);
        }
        throw;
    }
    append_held_log_lines();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A closed standard output drops the diagnostic lines; the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    // A file-size limit is then the write error it is, said in one line, and the temporary is
    // removed.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    quorvane::prepare_standard_streams();
    std::vector<std::string> arguments = quorvane::utf8_arguments(argc, argv);
    if (!arguments.empty()) {
        arguments.erase(arguments.begin());
    }
    const quorvane::tools::CommandLine command = quorvane::tools::parse_command_line(arguments);
    if (std::holds_alternative<quorvane::tools::ShowHelp>(command)) {
        std::fputs(quorvane::tools::help_text().c_str(), stdout);
        return 0;
    }
    if (std::holds_alternative<quorvane::tools::ShowVersion>(command)) {
        write_line(stdout, std::string("quorvane-batch ") + QUORVANE_VERSION);
        return 0;
    }
    if (const auto* wrong = std::get_if<quorvane::tools::UsageError>(&command)) {
        write_line(stderr, "quorvane-batch: " + wrong->message + "; " + std::string(kUsage));
        return 2;
    }
    quorvane::tools::ProgressBar progress(stderr, is_terminal(stderr));
    try {
        if (const auto* check = std::get_if<quorvane::tools::CheckOptions>(&command)) {
            return quorvane::tools::run_check(*check, stdout);
        }
        if (const auto* mend = std::get_if<quorvane::tools::MendOptions>(&command)) {
            return quorvane::tools::run_mend(*mend, stdout);
        }
        quorvane::tools::CleanStop clean_stop(is_terminal(stderr));
        return run(std::get<quorvane::tools::RunOptions>(command), progress, clean_stop);
    } catch (const std::bad_alloc&) {
        quorvane::tools::wait_for_a_stop_under_way();
        std::fflush(stdout);
        progress.clear();
        write_line(stderr, "quorvane-batch: not enough memory to go on");
        return 1;
    } catch (const std::exception& failure) {
        quorvane::tools::wait_for_a_stop_under_way();
        std::fflush(stdout);
        progress.clear();
        write_line(stderr, failure.what());
        return 1;
    }
}
