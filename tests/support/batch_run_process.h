// Runs a program (the headless batch_run driver) as a separate process and collects what it
// leaves: exit status, standard output and standard error.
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

// Runs `program` with `arguments`, its output streams captured in files of `scratch`.
ProcessOutcome run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const TempDir& scratch);

// `text` cut at its line feeds, without them.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace quorvane::testing
