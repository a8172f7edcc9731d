#include "tools/command_options.h"

namespace quorvane::tools {

CommandLine parse_command_line(const std::vector<std::string>& arguments)
{
    RunOptions options;
    std::vector<std::string> files;
    bool options_ended = false;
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
        } else {
            return UsageError{"unknown option " + argument};
        }
    }
    if (files.size() != 2) {
        return UsageError{files.size() < 2 ? "a template and a table are needed"
                                           : "only a template and a table are taken"};
    }
    options.template_path = files[0];
    options.table_path = files[1];
    return options;
}

std::string help_text()
{
    return "usage: quorvane-batch [--log FILE] [--quiet] TEMPLATE.docx TABLE.xlsx\n"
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
           "  -h, --help    print this text and exit\n"
           "  --version     print the version and exit\n"
           "  --            end of options, for files whose names start with \"-\"\n"
           "\n"
           "When standard error is a terminal, a progress bar is drawn there and cleared at the end.\n"
           "\n"
           "exit status:\n"
           "  0  every row's document was written\n"
           "  1  a failure, described in one line on standard error; documents written before it\n"
           "     stay, and none is left half-written\n"
           "  2  wrong arguments\n"
           "  128+N  stopped by signal N (130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP): the\n"
           "     document being saved is finished, no other is begun, and one line on standard\n"
           "     error says how many were written\n";
}

}  // namespace quorvane::tools
