#include "tools/clean_stop.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "formats/file_system.h"
#include "formats/thread_start.h"
#include "texts/messages.h"

namespace quorvane::tools {
namespace {

constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();

// Shared with the watcher, which outlives every object of the run.
std::atomic<std::size_t> record_count{kUnknown};
std::atomic<bool> erases_line{false};
std::mutex bar_mutex;
ProgressBar* shown_bar = nullptr;
std::atomic<bool> stopping{false};

std::mutex stop_work_lock;
std::function<void()> stop_work;

// Lets the save in hand finish and starts no other, then tells what was written.
void settle_and_tell(texts::StopCause cause)
{
    stopping = true;
    block_saves_for_exit();
    {
        const std::lock_guard lock(bar_mutex);
        if (shown_bar != nullptr) {
            shown_bar->retire();
        }
    }
    const std::size_t count = record_count;
    std::string line = stopped_line(cause, completed_atomic_writes(),
                                    count == kUnknown ? std::nullopt : std::optional<std::size_t>(count));
    if (erases_line) {
        // Back to the start of the line the progress bar is on, and clear it.
        line.insert(0, "\r\x1b[K");
    }
    line.push_back('\n');
    std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::lock_guard hold(stop_work_lock);
    if (stop_work) {
        stop_work();
    }
}

#ifdef _WIN32

BOOL WINAPI on_console_event(DWORD event)
{
    texts::StopCause cause = texts::StopCause::CtrlC;
    switch (event) {
    case CTRL_C_EVENT:
        cause = texts::StopCause::CtrlC;
        break;
    case CTRL_BREAK_EVENT:
        cause = texts::StopCause::CtrlBreak;
        break;
    case CTRL_CLOSE_EVENT:
        cause = texts::StopCause::ConsoleClosed;
        break;
    default:
        return FALSE;
    }
    settle_and_tell(cause);
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

#else

sigset_t stop_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

texts::StopCause stop_cause(int signal_number)
{
    switch (signal_number) {
    case SIGINT:
        return texts::StopCause::Interrupt;
    case SIGHUP:
        return texts::StopCause::HangUp;
    default:
        return texts::StopCause::Terminate;
    }
}

[[noreturn]] void watch(sigset_t signals)
{
    int signal_number = 0;
    while (sigwait(&signals, &signal_number) != 0) {}
    settle_and_tell(stop_cause(signal_number));
    // Ends the process by the same signal, at its default, taken by this thread alone.
    std::signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    std::raise(signal_number);
    std::_Exit(128 + signal_number);
}

#endif

}  // namespace

std::string stopped_line(texts::StopCause cause, std::size_t written, std::optional<std::size_t> count)
{
    return count ? texts::stopped(cause, written, *count) : texts::stopped_before_table(cause);
}

void wait_for_a_stop_under_way()
{
    while (stopping) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

CleanStop::CleanStop(bool erase_line, ProgressBar& bar)
{
    erases_line = erase_line;
    {
        const std::lock_guard lock(bar_mutex);
        shown_bar = &bar;
    }
#ifdef _WIN32
    SetConsoleCtrlHandler(on_console_event, TRUE);
#else
    const sigset_t signals = stop_signals();
    // Blocked before any thread starts, so that every later thread has them blocked too and
    // only the watcher takes them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    starting_thread(texts::ThreadTask::WatchForStop, [&] { std::thread(watch, signals).detach(); });
#endif
}

CleanStop::~CleanStop()
{
    const std::lock_guard lock(bar_mutex);
    shown_bar = nullptr;
}

void CleanStop::set_record_count(std::size_t count)
{
    record_count = count;
}

void CleanStop::set_stop_work(std::function<void()> work)
{
    std::lock_guard hold(stop_work_lock);
    stop_work = std::move(work);
}

}  // namespace quorvane::tools
