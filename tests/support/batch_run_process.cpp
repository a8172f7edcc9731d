#include "support/batch_run_process.h"

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

namespace quorvane::testing {

std::string shell_quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

ProcessOutcome run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const TempDir& scratch, const std::string& shell_prefix)
{
    std::string command = shell_prefix + " " + shell_quoted(program);
    for (const auto& argument : arguments) {
        command += " " + shell_quoted(argument);
    }
    command += " >" + shell_quoted(scratch.file("out")) + " 2>" + shell_quoted(scratch.file("err"));
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_binary_file(scratch.path() / "out"),
            read_binary_file(scratch.path() / "err")};
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace quorvane::testing
