#include "app/thread_gui.h"

#include <exception>
#include <system_error>
#include <thread>

#include "app/standard_streams.h"
#include "texts/messages.h"

namespace quorvane {
namespace {

// The edge of every background task: nothing may escape a thread, or the process ends. The
// task's diagnostic lines are all out once it has ended, however it ended.
void run_guarded(const Command& func)
{
    try {
        func();
    } catch (const std::exception& failure) {
        write_stderr_line(failure.what());
    } catch (...) {
        write_stderr_line(texts::unknown_task_failure());
    }
    flush_stdout();
}

}  // namespace

void thread_gui(Command func)
{
    try {
        std::thread([func = std::move(func)] { run_guarded(func); }).detach();
    } catch (const std::system_error& failure) {
        // Called from the event loop, where an exception must not land.
        write_stderr_line(texts::task_not_started(failure.what()));
    }
}

Command launched(Command func)
{
    return [func = std::move(func)] { thread_gui(func); };
}

}  // namespace quorvane
