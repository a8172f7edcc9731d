// The Windows converter processes: each in a job object of its own, which holds every process
// it starts (soffice.exe starts soffice.bin) and is ended whole. A job closes with the driver,
// and its processes end with it, however the driver ends. POSIX: converter_process.cpp.
#include "tools/pdf/converter_process.h"

#ifdef _WIN32

#include <windows.h>

#include <optional>
#include <set>
#include <string>
#include <thread>

#include "formats/command_line.h"
#include "formats/errors.h"
#include "formats/file_system.h"
#include "texts/pdf_messages.h"
#include "tools/pdf/running_converters.h"

namespace quorvane::tools {
namespace {

// The jobs now running, shared by run_converter() on each worker's thread and end_all_converters()
// on whichever thread calls it. Made on first use, which the language guards against two threads
// arriving together.
RunningConverters<HANDLE>& running()
{
    static RunningConverters<HANDLE> jobs;
    return jobs;
}

constexpr auto kPoll = std::chrono::milliseconds(20);

// Borrows the path conversion for any text: a Windows path holds wide characters, so options such
// as --headless come out as UTF-16 just as file names do.
std::wstring utf16(const std::string& utf8)
{
    return native_path(utf8).wstring();
}

// The driver's environment block with TMP and TEMP set to `temporary`, sorted as Windows keeps it.
std::wstring environment_with(const std::wstring& temporary)
{
    std::set<std::wstring> variables{L"TMP=" + temporary, L"TEMP=" + temporary};
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* at = block; *at != L'\0'; at += wcslen(at) + 1) {
            const std::wstring variable = at;
            // An entry that begins with '=' gets an empty name here, matches neither variable and
            // is passed on whole.
            const std::wstring name = variable.substr(0, variable.find(L'='));
            // Windows ignores case in variable names, so an inherited "Tmp=" has to go too, or it
            // would stand beside the new value.
            if (_wcsicmp(name.c_str(), L"TMP") != 0 && _wcsicmp(name.c_str(), L"TEMP") != 0) {
                variables.insert(variable);
            }
        }
        FreeEnvironmentStringsW(block);
    }
    std::wstring result;
    for (const std::wstring& variable : variables) {
        result += variable;
        result += L'\0';
    }
    // The empty string that ends the block: with nothing else set it would read TEMP=x, null,
    // TMP=x, null, null.
    result += L'\0';
    return result;
}

std::string system_message(DWORD error)
{
    return "Windows error " + std::to_string(error);
}

// Ends the job's processes and forgets it.
void end_job(HANDLE job)
{
    TerminateJobObject(job, 1);
    // Forgotten before the handle is closed: a closed handle's value can be given out again, and
    // end_all_converters() would then act on something else.
    running().forget(job);
    CloseHandle(job);
}

}  // namespace

ConverterEnd run_converter(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& temporary_folder, std::chrono::milliseconds limit)
{
    // CreateProcessW gets no separate program name and takes it from the start of this line, so
    // the program is quoted like the arguments. It may also write into the line, which is why the
    // string is not const.
    std::wstring line = quoted_argument(utf16(program));
    for (const std::string& argument : arguments) {
        line += L' ' + quoted_argument(utf16(argument));
    }
    std::wstring environment = environment_with(utf16(temporary_folder));

    // The child can use the null device as its standard streams only if the handle is inheritable.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null_device = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_device;
    startup.hStdOutput = null_device;
    startup.hStdError = null_device;

    PROCESS_INFORMATION process{};
    const std::optional<HANDLE> made = running().start([&] {
        // Made without attributes, so the converter inherits no handle to its own job; one held
        // there would keep the job open after the driver's is closed, and the limit below would
        // not act.
        const HANDLE job = CreateJobObjectW(nullptr, nullptr);
        if (job == nullptr) {
            throw ResourceError(texts::converter_job_not_made(program, system_message(GetLastError())));
        }
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
        // Suspended until it is in the job, so that nothing it starts escapes the job.
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                            CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                            nullptr, &startup, &process)) {
            // Read before CloseHandle, which may replace the thread's last error.
            const DWORD error = GetLastError();
            CloseHandle(job);
            throw ResourceError(texts::converter_not_started(program, system_message(error)));
        }
        return job;
    });
    // The child holds its own inherited copy, so the driver's is closed whether or not a converter
    // was started.
    CloseHandle(null_device);
    if (!made) {
        return {ConverterEnd::How::Stopped};
    }
    const HANDLE job = *made;
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);

    const auto deadline = std::chrono::steady_clock::now() + limit;
    // This value stands when the loop is left through ending(); the other two ways out replace it.
    ConverterEnd end{ConverterEnd::How::Stopped};
    for (;;) {
        // The wait is also the loop's pause: it returns at once when the process exits, and
        // otherwise lets the stop and the deadline be looked at about every 20 ms.
        if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(kPoll.count())) == WAIT_OBJECT_0) {
            DWORD status = 0;
            GetExitCodeProcess(process.hProcess, &status);
            end = {ConverterEnd::How::Exited, static_cast<int>(status)};
            break;
        }
        if (running().ending()) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            end = {ConverterEnd::How::TimedOut};
            break;
        }
    }
    // Needed after a normal exit as well, since the launcher can be gone while something it
    // started still runs in the job.
    end_job(job);
    CloseHandle(process.hProcess);
    return end;
}

void end_all_converters()
{
    // Only terminates. Each handle stays with the run_converter() call that made it, which closes
    // it in end_job(); closing it here too would close it twice.
    running().end([](HANDLE job) { TerminateJobObject(job, 1); });
}

}  // namespace quorvane::tools

#endif
