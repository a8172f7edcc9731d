// quorvane-batch: the batch run without a window, the same engine as the "开始" button, for
// scripts, benchmarks and end-to-end tests. The command line is read by command_options.h.
//
// Paths are taken against the working folder. Diagnostic lines go to standard output; the run
// log, when asked for, is appended to its file exactly as the log panel would receive it, and
// a log line that cannot be written ends the run. Exit status: 0 after the last record, 1 on a
// failure (its description on standard error), 2 on wrong arguments, including a log file that
// is the template or the table, and a workbook and a document given the wrong way round.
// Messages are in the user's language, decided once at the start. --check and --mend run no
// batch (tools/check_command.h).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/command_line.h"
#include "formats/file_system.h"
#include "formats/package/package_kind.h"
#include "merge/batch_run.h"
#include "merge/output_naming.h"
#include "texts/language.h"
#include "texts/messages.h"
#include "texts/texts.h"
#include "texts/user_language.h"
#include "tools/check_command.h"
#include "tools/clean_stop.h"
#include "tools/command_options.h"
#include "tools/pdf/converter_process.h"
#include "tools/pdf/pdf_making.h"
#include "tools/pdf/private_folder.h"
#include "tools/progress_bar.h"

namespace {

// A workbook where the template should be and a document where the table should be: said as
// such before either is read further, as the wrong arguments they are.
bool given_swapped(const std::string& template_path, const std::string& table_path)
{
    const std::string word_path = quorvane::absolute_path(template_path);
    const std::string excel_path = quorvane::absolute_path(table_path);
    if (quorvane::package_kind(word_path) != quorvane::PackageKind::Workbook ||
        quorvane::package_kind(excel_path) != quorvane::PackageKind::Document) {
        return false;
    }
    quorvane::write_line(stderr, quorvane::texts::swapped_inputs(word_path, excel_path));
    return true;
}

// `summary_wanted` when standard error is a terminal: the run then ends with one line there
// that says how many documents went where in how long.
int run(const quorvane::tools::RunOptions& options, quorvane::tools::ProgressBar& progress,
        quorvane::tools::CleanStop& clean_stop, bool summary_wanted)
{
    const auto started = std::chrono::steady_clock::now();
    std::size_t written = 0;
    const std::string word_path = quorvane::absolute_path(options.template_path);
    const std::string excel_path = quorvane::absolute_path(options.table_path);
    const bool pdf = options.pdf || options.pdf_only;
    // The converters' PDFs come on their own threads: the counts the bar shows take turns with
    // the run's (the bar keeps its lines in order itself).
    std::mutex screen;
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
                         progress.write(quorvane::with_line_feed(pdf_path));
                         std::lock_guard hold(screen);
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
            quorvane::write_line(stderr, quorvane::texts::log_is_an_input(log_path));
            return 2;
        }
        log_made_here = !quorvane::identity_of(log_path);
        log = std::make_unique<quorvane::AppendingFile>(log_path);
        spared.push_back({quorvane::texts::InputRole::Log, log_path});
    }
    if (pdfs) {
        pdfs->spare(spared);
    }
    // Standard output's lines go through the bar, which keeps them above itself on a terminal.
    const quorvane::LineSink to_stdout = [&](const std::string& line) {
        progress.write(quorvane::with_line_feed(line));
    };
    // A record's trace lines in one write, each with its line feed.
    const auto traces_to_stdout = [&](std::string_view lines) {
        if (!options.quiet) {
            progress.write(lines);
        }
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
            quorvane::BatchSinks{to_stdout,
                                 {},
                                 traces_to_stdout,
                                 [&](const std::string& line) {
                                     if (log) {
                                         log_lines.append(quorvane::texts::kLogPrefix).append(line).push_back('\n');
                                     }
                                 },
                                 [&](std::size_t done, std::size_t) {
                                     append_held_log_lines();
                                     std::lock_guard hold(screen);
                                     written = done;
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
            spared, quorvane::fill_way_named(std::getenv("QUORVANE_PLAIN")));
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
    progress.clear();
    if (summary_wanted) {
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - started;
        quorvane::write_line(stderr,
                             quorvane::texts::run_summary(written, quorvane::save_word_path(word_path), taken.count()));
    }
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
    // Decided once, before any thread starts: everything below speaks this language.
    quorvane::texts::set_message_language(quorvane::texts::user_language());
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
        quorvane::write_line(stdout, std::string("quorvane-batch ") + QUORVANE_VERSION);
        return 0;
    }
    if (const auto* wrong = std::get_if<quorvane::tools::UsageError>(&command)) {
        quorvane::write_line(stderr, quorvane::texts::usage_line(wrong->message));
        return 2;
    }
    quorvane::tools::ProgressBar progress(stderr, quorvane::is_terminal(stderr), stdout, quorvane::is_terminal(stdout));
    try {
        const bool swapped = std::visit(
            [](const auto& inputs) {
                if constexpr (requires { inputs.template_path; }) {
                    return given_swapped(inputs.template_path, inputs.table_path);
                }
                return false;
            },
            command);
        if (swapped) {
            return 2;
        }
        if (const auto* check = std::get_if<quorvane::tools::CheckOptions>(&command)) {
            return quorvane::tools::run_check(*check, stdout);
        }
        if (const auto* mend = std::get_if<quorvane::tools::MendOptions>(&command)) {
            return quorvane::tools::run_mend(*mend, stdout);
        }
        quorvane::tools::CleanStop clean_stop(quorvane::is_terminal(stderr), progress);
        return run(std::get<quorvane::tools::RunOptions>(command), progress, clean_stop, quorvane::is_terminal(stderr));
    } catch (const std::bad_alloc&) {
        quorvane::tools::wait_for_a_stop_under_way();
        progress.clear();
        std::fflush(stdout);
        quorvane::write_line(stderr, quorvane::texts::no_memory_to_go_on());
        return 1;
    } catch (const std::exception& failure) {
        quorvane::tools::wait_for_a_stop_under_way();
        progress.clear();
        std::fflush(stdout);
        quorvane::write_line(stderr, failure.what());
        return 1;
    }
}
