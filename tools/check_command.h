// The driver's --check and --mend: what they print and the exit status they end with. Runs on
// the driver's main thread; writes only to the streams it is given and, for a mend, the copy.
#pragma once

#include <cstdio>

#include "tools/command_options.h"

namespace quorvane::tools {

// Prints the findings, one line each in the user's language or one JSON document, to `out`;
// nothing at all when there are none. Returns 0 when nothing was found, 1 when a run would
// fail, 3 when it would go through but something would go wrong.
int run_check(const CheckOptions& options, std::FILE* out);

// Writes the mended copy and says where, or that nothing could be mended. Returns 0; a failure
// is thrown as the run's are.
int run_mend(const MendOptions& options, std::FILE* out);

}  // namespace quorvane::tools
