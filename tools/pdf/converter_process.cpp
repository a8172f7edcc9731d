// The POSIX converter processes: a session and process group of their own, killed as a group.
// Windows: converter_process_windows.cpp.
#include "tools/pdf/converter_process.h"

#ifndef _WIN32

#include <optional>
#include <set>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

#include "formats/errors.h"
#include "texts/pdf_messages.h"
#include "tools/pdf/running_converters.h"

namespace quorvane::tools {

namespace {

// The groups started and not yet reaped: a group's leader is reaped only after its group has
// been killed, so its id cannot have been taken by another process when it is killed.
RunningConverters<pid_t>& running()
{
    static RunningConverters<pid_t> groups;
    return groups;
}

constexpr auto kPoll = std::chrono::milliseconds(20);

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void become(const char* program, char* const* argv, char* const* environment)
{
    setsid();
    // The driver blocks its stop signals in every thread and ignores SIGPIPE; a converter
    // takes them as any program does, so that killing its group or a closed pipe ends it.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
#ifdef SIGXFSZ
    signal(SIGXFSZ, SIG_DFL);
#endif
    const int null_device = open("/dev/null", O_RDWR);
    if (null_device >= 0) {
        dup2(null_device, 0);
        dup2(null_device, 1);
        dup2(null_device, 2);
    }
    execve(program, argv, environment);
    _exit(127);
}

// Kills the group and reaps its leader, which has exited or is about to.
void kill_and_reap(pid_t group)
{
    kill(-group, SIGKILL);
    int status = 0;
    while (waitpid(group, &status, 0) < 0 && errno == EINTR) {}
    running().forget(group);
}

// Pointers to `texts`, ending in a null pointer, as exec takes them.
std::vector<char*> pointers_to(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ConverterEnd run_converter(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& temporary_folder, std::chrono::milliseconds limit)
{
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    const std::vector<char*> argv = pointers_to(texts);
    // Made before fork: the child may only exec.
    std::vector<std::string> variables{"TMPDIR=" + temporary_folder};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (!std::string_view(*variable).starts_with("TMPDIR=")) {
            variables.emplace_back(*variable);
        }
    }
    const std::vector<char*> environment = pointers_to(variables);

    const std::optional<pid_t> started = running().start([&] {
        const pid_t child = fork();
        if (child == 0) {
            become(program.c_str(), argv.data(), environment.data());
        }
        if (child < 0) {
            throw ResourceError(texts::converter_not_started(program, std::strerror(errno)));
        }
        return child;
    });
    if (!started) {
        return {ConverterEnd::How::Stopped};
    }
    const pid_t group = *started;
    // The child's own setsid() may not have run yet; made here too, whichever comes first.
    setpgid(group, group);

    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        siginfo_t info{};
        // WNOWAIT leaves the leader unreaped, holding its id, until its group is killed.
        if (waitid(P_PID, static_cast<id_t>(group), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == group) {
            kill_and_reap(group);
            if (info.si_code == CLD_EXITED) {
                return {ConverterEnd::How::Exited, info.si_status};
            }
            return {ConverterEnd::How::Died, info.si_status};
        }
        if (running().ending()) {
            kill_and_reap(group);
            return {ConverterEnd::How::Stopped};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill_and_reap(group);
            return {ConverterEnd::How::TimedOut};
        }
        std::this_thread::sleep_for(kPoll);
    }
}

void end_all_converters()
{
    const std::set<pid_t> groups = running().end([](pid_t group) { kill(-group, SIGKILL); });
    // Killed processes write nothing more, but are gone only once the system has taken them
    // down; a leader is a member until its thread reaps it, within one poll.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (const pid_t group : groups) {
        while (kill(-group, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPoll);
        }
    }
}

}  // namespace quorvane::tools

#endif
