#include "formats/command_line.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quorvane {
namespace {

// A batch run writes dozens of lines for each document: into a file or a pipe they go out in
// blocks of 64 KiB rather than of the system's usual 4 KiB. A terminal keeps its lines.
void hold_back_standard_output()
{
    if (!is_terminal(stdout)) {
        // Given its buffer: glibc sizes one it makes itself by the file system's block.
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
}

}  // namespace

#ifdef _WIN32

std::wstring quoted_argument(const std::wstring& argument)
{
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, L'\\');
    return result + L"\"";
}

namespace {

std::string utf8_of(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

}  // namespace

std::vector<std::string> utf8_arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        arguments.push_back(utf8_of(wide[index]));
    }
    LocalFree(wide);
    return arguments;
}

void open_missing_standard_streams() {}

void prepare_standard_streams()
{
    open_missing_standard_streams();
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    hold_back_standard_output();
}

#else

std::vector<std::string> utf8_arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void open_missing_standard_streams()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
            // Takes the lowest free descriptor, which is this one.
            open("/dev/null", O_RDWR);
        }
    }
}

void prepare_standard_streams()
{
    open_missing_standard_streams();
    hold_back_standard_output();
}

#endif

bool is_terminal(std::FILE* stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

const std::string& with_line_feed(std::string_view line)
{
    // Owned by the thread, so that no thread can still be writing it when the program's exit
    // destroys it.
    thread_local std::string text;
    text.assign(line);
    text.push_back('\n');
    return text;
}

void write_line(std::FILE* stream, std::string_view line)
{
    const std::string& text = with_line_feed(line);
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace quorvane
