/*
 * Answers both questions from outside the program: from the shell's exit status and from an
 * environment variable.
 */
#include "support/installed_programs.h"

#include <cstdlib>
#include <cstring>

namespace quorvane::testing {

bool on_path(const std::string& program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool word_processor_required()
{
#ifdef _WIN32
    return false;
#else
    const char* ci = std::getenv("CI");
    // getenv gives null when CI is unset, so that is tested first; "1" does not count as "true".
    return ci != nullptr && std::strcmp(ci, "true") == 0;
#endif
}

}  // namespace quorvane::testing
