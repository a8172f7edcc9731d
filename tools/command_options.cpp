#include "tools/command_options.h"

#include <charconv>
#include <optional>

namespace quorvane::tools {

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
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h") {
            return ShowHelp{};
        } else if (argument == "--version") {
            return ShowVersion{};
        } else if (argument == "--quiet" || argument == "-q") {
            options.quiet = true;
        } else if (argument == "--log") {
            if (index + 1 == arguments.size()) {
                return UsageError{"--log needs a file"};
            }
            options.log_path = arguments[++index];
        } else if (argument == "--pdf") {
            options.pdf = true;
        } else if (argument == "--pdf-only") {
            options.pdf_only = true;
        } else if (argument == "--soffice") {
            if (index + 1 == arguments.size()) {
                return UsageError{"--soffice needs the LibreOffice program"};
            }
            options.converter = arguments[++index];
        } else if (argument == "--pdf-timeout") {
            if (index + 1 == arguments.size()) {
                return UsageError{"--pdf-timeout needs a number of seconds"};
            }
            const std::string& text = arguments[++index];
            long seconds = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
            if (error != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > 86400) {
                return UsageError{"--pdf-timeout takes whole seconds from 1 to 86400, not " + text};
            }
            options.pdf_timeout = std::chrono::seconds(seconds);
            pdf_timeout_given = true;
        } else if (argument == "--check") {
            check = true;
        } else if (argument == "--json") {
            json = true;
        } else if (argument == "--mend") {
            mend = true;
        } else if (argument == "--output") {
            if (index + 1 == arguments.size()) {
                return UsageError{"--output needs a file"};
            }
            output_path = arguments[++index];
        } else {
            return UsageError{"unknown option " + argument};
        }
    }
    if (files.size() != 2) {
        return UsageError{files.size() < 2 ? "a template and a table are needed"
                                           : "only a template and a table are taken"};
    }
    if (check && mend) {
        return UsageError{"--check and --mend are taken one at a time"};
    }
    if (json && !check) {
        return UsageError{"--json goes with --check"};
    }
    if (output_path && !mend) {
        return UsageError{"--output goes with --mend"};
    }
    if ((check || mend) && (options.log_path || options.quiet)) {
        return UsageError{"--log and --quiet go with a run, not with --check or --mend"};
    }
    if (options.pdf && options.pdf_only) {
        return UsageError{"--pdf and --pdf-only are taken one at a time"};
    }
    if ((check || mend) && (options.pdf || options.pdf_only)) {
        return UsageError{"--pdf and --pdf-only go with a run, not with --check or --mend"};
    }
    if ((options.converter || pdf_timeout_given) && !options.pdf && !options.pdf_only) {
        return UsageError{"--soffice and --pdf-timeout go with --pdf or --pdf-only"};
    }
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
    return "usage: quorvane-batch [--log FILE] [--quiet] [--pdf | --pdf-only] [--soffice PATH]\n"
           "                      [--pdf-timeout SECONDS] TEMPLATE.docx TABLE.xlsx\n"
           "       quorvane-batch --check [--json] TEMPLATE.docx TABLE.xlsx\n"
           "       quorvane-batch --mend [--output FILE] TEMPLATE.docx TABLE.xlsx\n"
           "       quorvane-batch --help | --version\n"
           "\n"
           "Fills TEMPLATE.docx once for every data row of the sheet \"替换信息\" of TABLE.xlsx,\n"
           "as the window's \"开始\" button does. Row 1 holds the markers; each copy is written\n"
           "beside the template as TEMPLATE-NAME.docx, NAME taken from the column \"oo名称oo\".\n"
           "Standard output receives the paths of the table, the template and every output,\n"
           "and a trace line for every replacement.\n"
           "\n"
           "options:\n"
           "  --log FILE    append the run log, as the window's log panel shows it, to FILE;\n"
           "                without it no log is written. FILE may be neither input.\n"
           "  -q, --quiet   leave out the replacement trace lines; the path lines stay\n"
           "  --pdf         also make TEMPLATE-NAME.pdf beside every document, with LibreOffice\n"
           "                run headless, several at once (one per core, as memory allows), each\n"
           "                with a profile of its own in a temporary folder; standard output gets\n"
           "                one more line per PDF, its path. Every PDF is checked before it is put\n"
           "                in place. Without LibreOffice nothing is written (exit status 1)\n"
           "  --pdf-only    make only the PDFs: the documents are made in a private temporary\n"
           "                folder, which their lines on standard output name, and removed\n"
           "  --soffice PATH  with --pdf or --pdf-only: the LibreOffice program; without it\n"
           "                soffice or libreoffice is looked for on PATH and where LibreOffice\n"
           "                installs itself\n"
           "  --pdf-timeout SECONDS  with --pdf or --pdf-only: how long LibreOffice may take for\n"
           "                one document (default 30; a batch of n documents gets n times as\n"
           "                long). A LibreOffice that takes longer, or dies, is ended and its\n"
           "                documents tried again one at a time; a document that fails again\n"
           "                ends the run (exit status 1), naming its row\n"
           "  --check       write nothing; read both files as a run would and print one line for\n"
           "                each thing the run would miss or fail on: keys split across runs or\n"
           "                standing where the run does not go, texts shaped like keys without a\n"
           "                column, names that collide, are empty or are refused, outputs too long\n"
           "                or open in another program, numbers and dates, what would stop the run.\n"
           "                In Chinese when the user's language is Chinese, in English otherwise\n"
           "  --json        with --check: the same findings as one JSON document\n"
           "  --mend        write TEMPLATE.已修复.docx beside the template: the table's keys that\n"
           "                are split across runs differing only invisibly joined into one run;\n"
           "                the template is never written, an existing copy is never replaced\n"
           "  --output FILE with --mend: write the mended template to FILE instead\n"
           "  -h, --help    print this text and exit\n"
           "  --version     print the version and exit\n"
           "  --            end of options, for files whose names start with \"-\"\n"
           "\n"
           "When standard error is a terminal, a progress bar is drawn there and cleared at the end.\n"
           "\n"
           "exit status:\n"
           "  0  every row's document was written\n"
           "  1  a failure, described in one line on standard error; documents and PDFs written\n"
           "     before it stay, and none is left half-written\n"
           "  2  wrong arguments\n"
           "  3  with --check: the run would go through but something above would go wrong;\n"
           "     with --check, 1 means the run would fail and 0 that nothing was found\n"
           "  128+N  stopped by signal N (130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP): the\n"
           "     document being saved is finished, no other is begun, and one line on standard\n"
           "     error says how many were written (with --pdf or --pdf-only: documents and PDFs\n"
           "     together, of twice the records); every LibreOffice of the run is ended and its\n"
           "     temporary folders removed\n";
}

}  // namespace quorvane::tools
