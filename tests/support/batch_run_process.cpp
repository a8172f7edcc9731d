/*
 * Starts a program, waits for it to end and gathers its exit code and two output files. The
 * platform decides at compile time which run function is used: one builds a Windows command line
 * and passes file handles, the other builds a shell command with redirections. Both leave their
 * output in the scratch files "out" and "err", which run_process reads afterwards. The language
 * variable is changed in this process for the length of the call, because the child inherits its
 * environment.
 */
#include "support/batch_run_process.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "formats/command_line.h"
#include "formats/file_system.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace quorvane::testing {
namespace {

#ifdef _WIN32

std::filesystem::path program_path(const std::string& program)
{
    const std::filesystem::path path = native_path(program);
    if (path.is_absolute()) {
        return path;
    }
    // GetModuleFileNameW returns the number of characters written, and the resize cuts the buffer
    // to that length before the parent folder is taken.
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return std::filesystem::path(self).parent_path() / path;
}

HANDLE inheritable_file(const std::filesystem::path& path)
{
    // The TRUE makes the handle inheritable; without it the child could not write to the file.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

int run(const std::string& program, const std::vector<std::string>& arguments, const TempDir& scratch,
        const ProcessSetting& setting)
{
    const std::filesystem::path executable = program_path(program);
    // The program's path comes first on the command line, so the child's arguments start after it
    // as usual.
    std::wstring command = quoted_argument(executable.wstring());
    for (const auto& argument : arguments) {
        command += L" " + quoted_argument(native_path(argument).wstring());
    }
    HANDLE out = inheritable_file(scratch.path() / "out");
    HANDLE err = inheritable_file(scratch.path() / "err");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const std::wstring folder = setting.working_folder.wstring();
    // A failure to start says nothing about the program, which has not run: starting is tried
    // three times, and the system's reason goes where the program's errors would.
    bool started = false;
    DWORD start_failure = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        // CreateProcessW may write to the command line, so it gets the string's own mutable
        // buffer. The TRUE after the null pointers lets the child inherit the output handles.
        started = CreateProcessW(executable.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 folder.empty() ? nullptr : folder.c_str(), &startup, &process);
        if (!started) {
            start_failure = GetLastError();
            Sleep(200);
        }
    }
    // The child has its own copies by now. Closing these also comes before the error file is
    // rewritten below.
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        write_binary_file(scratch.path() / "err",
                          program + " could not be started (system error " + std::to_string(start_failure) + ")\n");
        return -1;
    }
    // The exit code is final only once the process has ended, so the wait must come first.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exit_code);
}

#else

// `text` in single quotes for a POSIX shell.
std::string shell_quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text) {
        // A single quote cannot be escaped inside single quotes, so the quoting is closed, an
        // escaped quote added and the quoting opened again: it's becomes 'it'\''s'.
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

int run(const std::string& program, const std::vector<std::string>& arguments, const TempDir& scratch,
        const ProcessSetting& setting)
{
    // With the prefix "ulimit -f 2;" and folder w, program p is run as: ulimit -f 2; cd 'w' && 'p'
    // >'out' 2>'err', with the scratch paths in full. The prefix is left unquoted because the
    // shell must interpret it.
    std::string command = setting.shell_prefix;
    if (!setting.working_folder.empty()) {
        command += " cd " + shell_quoted(setting.working_folder.string()) + " &&";
    }
    command += " " + shell_quoted(program);
    for (const auto& argument : arguments) {
        command += " " + shell_quoted(argument);
    }
    command += " >" + shell_quoted(scratch.file("out")) + " 2>" + shell_quoted(scratch.file("err"));
    const int status = std::system(command.c_str());
    // The value from system is a wait status, not the exit code itself, so it has to be unpacked.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace

ProcessOutcome run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const TempDir& scratch, const ProcessSetting& setting)
{
    // The expectations are English wherever the tests run, a Chinese Windows under Wine
    // included, unless a test asks for a language itself.
    const char* asked = std::getenv("QUORVANE_LANGUAGE");
    // This object must outlive the call to run, since its destructor puts the old value back. An
    // empty variable counts as unset and gives "en".
    const ScopedEnvironment language("QUORVANE_LANGUAGE", asked != nullptr && *asked != '\0' ? asked : "en");
    const int exit_code = run(program, arguments, scratch, setting);
    return {exit_code, read_binary_file(scratch.path() / "out"), read_binary_file(scratch.path() / "err")};
}

namespace {

// No value means the variable is removed, which differs from an empty value on POSIX.
void set_variable(const std::string& name, const std::optional<std::string>& value)
{
#ifdef _WIN32
    // "NAME=" removes the variable.
    _putenv_s(name.c_str(), value.value_or("").c_str());
#else
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
#endif
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name))
{
    // The old value is copied because the change below may invalidate the pointer. If the variable
    // was unset, before_ stays empty and the destructor removes it again.
    if (const char* before = std::getenv(name_.c_str())) {
        before_ = before;
    }
    set_variable(name_, value.empty() ? std::nullopt : std::optional<std::string>(value));
}

ScopedEnvironment::~ScopedEnvironment()
{
    set_variable(name_, before_);
}

// A final line feed adds no empty line: "a\n\nb\n" gives "a", "" and "b", and empty text gives no
// lines.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace quorvane::testing
