/*
 * Stops new saves, then ends the process, flushing standard output by hand because std::_Exit need
 * not.
 */
#include "app/program_exit.h"

#include <cstdio>
#include <cstdlib>

#include "formats/file_system.h"

namespace quorvane {

void settle_saves_for_exit()
{
    block_saves_for_exit();
}

void end_process(int status)
{
    std::fflush(stdout);
    std::_Exit(status);
}

}  // namespace quorvane
