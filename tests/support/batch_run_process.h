// Runs a program (the headless batch_run driver) as a separate process and collects what it
// leaves: exit status, standard output and standard error. On POSIX systems the program runs
// through the shell; on Windows it is started directly, its arguments quoted as its C runtime
// reads them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/zip_fixture.h"

namespace quorvane::testing {

struct ProcessOutcome {
    // The exit status, or -1 when the process did not exit normally (a signal ended it).
    int exit_code;
    std::string out;
    std::string err;
};

struct ProcessSetting {
    // The folder the program starts in; the caller's own when empty.
    std::filesystem::path working_folder;
    // POSIX only: shell commands run first in the same shell ("ulimit -f 2;").
    std::string shell_prefix;
};

// Runs `program` with `arguments` (UTF-8), its output streams captured in files of `scratch`,
// with QUORVANE_LANGUAGE=en unless this process's environment sets it.
// On Windows a relative `program` is taken from the folder of the running test program;
// elsewhere the shell looks it up.
ProcessOutcome run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const TempDir& scratch, const ProcessSetting& setting = {});

// Sets an environment variable for this process and the programs it starts, until it goes out
// of scope; an empty value removes the variable.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

// `text` cut at its line feeds, without them.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace quorvane::testing
