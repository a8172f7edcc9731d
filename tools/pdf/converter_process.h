// Running one converter process to its end, or ending it. Each process is started in a process
// group of its own (on Windows a job object), so that ending it also ends what it started
// (LibreOffice's launcher starts the office itself as a child); its standard streams are the
// null device, so nothing it says reaches the driver's output. Every process of the run can be
// ended at once, from any thread, as a stop or a failure requires.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quorvane::tools {

struct ConverterEnd {
    enum class How {
        // It exited by itself; `status` is its exit status.
        Exited,
        // A signal ended it (`status` is its number), not the driver. POSIX only.
        Died,
        // It passed its time limit; its group was killed.
        TimedOut,
        // end_all_converters() was called; its group was killed, or it was never started.
        Stopped,
    };
    How how;
    int status = 0;
};

// Runs `program` with `arguments` and waits for it for at most `limit`. Its environment is the
// driver's with TMPDIR (on Windows TMP and TEMP) set to `temporary_folder`, so that what it
// leaves there on being killed goes with the run's private folder. Whatever the end, no process
// of its group is left running on return. Any thread. Throws ResourceError when the system will
// not start a process.
ConverterEnd run_converter(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& temporary_folder, std::chrono::milliseconds limit);

// Kills the process group (the job) of every converter running now, and lets no other start:
// later calls of run_converter return Stopped at once. On POSIX it waits briefly for the groups
// to be gone, so that their files may be removed after it. Any thread; for a stop or a failure
// of the run.
void end_all_converters();

}  // namespace quorvane::tools
