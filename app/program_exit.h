// How the program ends once its event loop has returned. Background tasks are not waited
// for: a batch run may be half-way through its table. Window thread, after the event loop.
#pragma once

namespace quorvane {

// A save under way completes and no new one starts, so every document the run leaves behind
// is whole.
void settle_saves_for_exit();

// Flushes standard output and ends the process with `status` at once. Static destructors are
// skipped: detached tasks may still be using those objects.
[[noreturn]] void end_process(int status);

}  // namespace quorvane
