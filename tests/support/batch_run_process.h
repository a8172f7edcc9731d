// Runs a program (the headless batch_run driver) as a separate process and collects what it
// leaves: exit status, standard output and standard error. POSIX only: the program runs
// through the POSIX shell.
#pragma once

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

// Runs `program` with `arguments` through the shell, its output streams captured in files of
// `scratch`. `shell_prefix` runs first in the same shell ("cd FOLDER &&", "ulimit -f 2;").
ProcessOutcome run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const TempDir& scratch, const std::string& shell_prefix = "");

// `text` in single quotes for a POSIX shell.
std::string shell_quoted(const std::string& text);

// `text` cut at its line feeds, without them.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace quorvane::testing
