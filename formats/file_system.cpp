#include "formats/file_system.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorvane {
namespace {

#ifdef _WIN32
constexpr int kBinary = _O_BINARY;
constexpr int kCloseOnExec = _O_NOINHERIT;
#else
constexpr int kBinary = 0;
constexpr int kCloseOnExec = O_CLOEXEC;
#endif

// The system's own words for the last failure, e.g. "No space left on device".
std::string system_reason(int error_number)
{
    return std::generic_category().message(error_number);
}

std::string utf8_text(const std::filesystem::path& path)
{
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

unsigned long current_process_id()
{
    // Asked once: every temporary file's name holds it, and asking is a call to the system.
#ifdef _WIN32
    static const auto process_id = static_cast<unsigned long>(_getpid());
#else
    static const auto process_id = static_cast<unsigned long>(getpid());
#endif
    return process_id;
}

// Unsure answers count as running: a temporary file is removed only when its writer is gone.
bool process_is_running(unsigned long process_id)
{
#ifdef _WIN32
    HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process_id));
    if (process == nullptr) {
        return GetLastError() != ERROR_INVALID_PARAMETER;
    }
    DWORD exit_code = 0;
    const bool running = !GetExitCodeProcess(process, &exit_code) || exit_code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    return kill(static_cast<pid_t>(process_id), 0) == 0 || errno != ESRCH;
#endif
}

// Returns 0 or an errno value.
int close_descriptor(int descriptor)
{
#ifdef _WIN32
    return _close(descriptor) == 0 ? 0 : errno;
#else
    return ::close(descriptor) == 0 ? 0 : errno;
#endif
}

// An open file descriptor, closed on every path out.
class OpenFile {
public:
    OpenFile(const std::filesystem::path& path, int flags)
    {
#ifdef _WIN32
        descriptor_ = _wopen(path.c_str(), flags | kBinary | kCloseOnExec, _S_IREAD | _S_IWRITE);
#else
        descriptor_ = ::open(path.c_str(), flags | kBinary | kCloseOnExec, 0666);
#endif
    }
    ~OpenFile()
    {
        if (descriptor_ >= 0) {
            close_descriptor(descriptor_);
        }
    }
    OpenFile(OpenFile&& other) noexcept : descriptor_(other.release()) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool is_open() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }

    // The descriptor, which the caller now closes.
    int release() { return std::exchange(descriptor_, -1); }

    // Returns 0 or an errno value.
    int close() { return close_descriptor(release()); }

private:
    int descriptor_ = -1;
};

// Returns 0 or an errno value.
int write_all(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
#ifdef _WIN32
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int written = _write(descriptor, bytes.data(), chunk);
#else
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
#endif
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Fills `bytes` with the whole file from its start: on Windows from the file's position, so
// the file must have just been opened. `size` is the file's size as its status gave it, 0
// when unknown: a read that comes back short exactly there has met the file's end, and no
// further read is made to find it; the one byte asked for beyond that size shows a file that
// has grown since. Returns 0 or an errno value.
int read_all(int descriptor, std::string& bytes, std::size_t size)
{
    bytes.resize(size == 0 ? 0 : size + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            bytes.resize(filled + (filled < 65536 ? 65536 : filled / 2));
        }
        const std::size_t room = bytes.size() - filled;
#ifdef _WIN32
        const int count =
            _read(descriptor, bytes.data() + filled, static_cast<unsigned>(std::min<std::size_t>(room, 1u << 30)));
#else
        const ssize_t count = ::pread(descriptor, bytes.data() + filled, room, static_cast<off_t>(filled));
#endif
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (count == 0) {
            bytes.resize(filled);
            return 0;
        }
        filled += static_cast<std::size_t>(count);
        if (filled == size && filled < bytes.size()) {
            bytes.resize(filled);
            return 0;
        }
    }
}

// The file's size as its status gives it; 0 when unknown.
std::size_t status_size(const OpenFile& file)
{
#ifdef _WIN32
    struct _stat64 status;
    const bool known = _fstat64(file.descriptor(), &status) == 0;
#else
    struct stat status;
    const bool known = fstat(file.descriptor(), &status) == 0;
#endif
    return known && status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

std::shared_mutex& save_claim()
{
    static std::shared_mutex claim;
    return claim;
}

std::filesystem::path folder_of(const std::filesystem::path& path)
{
    const auto folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// The process id in a temporary file's name, when `file_name` is one.
bool parse_temporary_name(std::string_view file_name, unsigned long& process_id)
{
    if (!file_name.starts_with(kTemporaryPrefix)) {
        return false;
    }
    file_name.remove_prefix(kTemporaryPrefix.size());
    const auto dash = file_name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 8 || dash + 1 == file_name.size() ||
        file_name.size() - dash - 1 > 16) {
        return false;
    }
    const char* end = file_name.data() + dash;
    const auto pid = std::from_chars(file_name.data(), end, process_id, 16);
    unsigned long long counter = 0;
    const char* last = file_name.data() + file_name.size();
    const auto number = std::from_chars(end + 1, last, counter, 16);
    return pid.ec == std::errc() && pid.ptr == end && number.ec == std::errc() && number.ptr == last;
}

// Removes the temporary files of writers that are no longer running, once per folder and
// process: enough to clear what a killed run left before this one writes beside it.
void remove_stale_temporaries_once(const std::filesystem::path& folder)
{
    static std::mutex mutex;
    // Kept as native text, which compares faster than paths do.
    static std::set<std::filesystem::path::string_type> swept;
    const std::lock_guard lock(mutex);
    if (!swept.insert(folder.native()).second) {
        return;
    }
    const unsigned long self = current_process_id();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        unsigned long writer = 0;
        if (parse_temporary_name(utf8_text(entries->path().filename()), writer) && writer != self &&
            !process_is_running(writer)) {
            std::error_code ignored;
            std::filesystem::remove(entries->path(), ignored);
        }
    }
}

std::filesystem::path temporary_in(const std::filesystem::path& folder)
{
    static std::atomic<unsigned long long> counter{0};
    char name[48];
    char* end = std::copy(kTemporaryPrefix.begin(), kTemporaryPrefix.end(), name);
    end = std::to_chars(end, std::end(name), current_process_id(), 16).ptr;
    *end++ = '-';
    end = std::to_chars(end, std::end(name), counter++, 16).ptr;
    return folder / std::string(name, end);
}

void remove_quietly(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

std::filesystem::path native_path(std::string_view utf8_path)
{
    std::u8string text(utf8_path.begin(), utf8_path.end());
    return std::filesystem::path(text);
}

std::string absolute_path(const std::string& utf8_path)
{
    std::error_code error;
    const auto absolute = std::filesystem::absolute(native_path(utf8_path), error);
    if (error) {
        throw FileAccessError(utf8_path + ": cannot be found from the working folder (" +
                              error.message() + ")");
    }
    // "/" separators on every system, as the output naming and the file dialog have them.
    const auto text = absolute.generic_u8string();
    return std::string(text.begin(), text.end());
}

void make_folder(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(native_path(path), error);
    if (error) {
        throw FileAccessError(path + ": the folder cannot be made (" + error.message() + ")");
    }
}

bool is_temporary_name(std::string_view file_name)
{
    unsigned long process_id = 0;
    return parse_temporary_name(file_name, process_id);
}

bool is_same_file(const std::string& first, const std::string& second)
{
    std::error_code error;
    const auto normal = [&](const std::string& path) {
        return std::filesystem::absolute(native_path(path), error).lexically_normal();
    };
    if (normal(first) == normal(second)) {
        return true;
    }
    return std::filesystem::equivalent(native_path(first), native_path(second), error);
}

AppendingFile::AppendingFile(const std::string& path) : path_(path)
{
    OpenFile file(native_path(path), O_WRONLY | O_CREAT | O_APPEND);
    if (!file.is_open()) {
        throw FileAccessError(path + ": cannot be opened for appending (" + system_reason(errno) +
                              ")");
    }
    descriptor_ = file.release();
}

AppendingFile::~AppendingFile()
{
    close_descriptor(descriptor_);
}

void AppendingFile::append(std::string_view bytes)
{
    if (const int failure = write_all(descriptor_, bytes); failure != 0) {
        throw FileAccessError(path_ + ": cannot be written (" + system_reason(failure) + ")");
    }
}

namespace {

// The file at `path` opened for reading, after the checks every read makes.
OpenFile open_for_reading(const std::string& path)
{
    const auto native = native_path(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error)) {
        // Folders, pipes and devices are named as what they are, and never opened: a pipe
        // would block the read.
        const auto status = std::filesystem::status(native, error);
        if (status.type() == std::filesystem::file_type::directory) {
            throw FileAccessError(path + ": a folder, not a file");
        }
        if (std::filesystem::exists(status)) {
            throw FileAccessError(path + ": not a regular file (a pipe, a device or a socket)");
        }
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
            throw FileAccessError(path + ": cannot be opened for reading (" + error.message() + ")");
        }
        throw FileNotFoundError(path + ": no such file");
    }
    OpenFile file(native, O_RDONLY);
    if (!file.is_open()) {
        throw FileAccessError(path + ": cannot be opened for reading (" + system_reason(errno) + ")");
    }
    return file;
}

// read_file into `bytes`, whose memory is used again.
void read_file_into(const std::string& path, std::string& bytes)
{
    const OpenFile file = open_for_reading(path);
    naming_file_when_memory_runs_out(path, "read", [&] {
        if (const int failure = read_all(file.descriptor(), bytes, status_size(file)); failure != 0) {
            throw FileAccessError(path + ": cannot be read (" + system_reason(failure) + ")");
        }
    });
}

}  // namespace

std::string read_file(const std::string& path)
{
    std::string bytes;
    read_file_into(path, bytes);
    return bytes;
}

RereadFile::RereadFile(std::string path) : path_(std::move(path)), native_(native_path(path_)) {}

RereadFile::~RereadFile()
{
    let_go();
}

void RereadFile::let_go()
{
    if (descriptor_ >= 0) {
        close_descriptor(std::exchange(descriptor_, -1));
    }
}

#ifdef _WIN32
// A file kept open would stop the user from replacing or removing it during the run.
const std::string& RereadFile::read()
{
    read_file_into(path_, bytes_);
    return bytes_;
}
#else
namespace {

// What must stay the same for a file kept open to be the one its path names, readable as
// when it was opened.
template <typename Status>
Status status_of(const struct stat& status)
{
    return Status{static_cast<std::uint64_t>(status.st_dev),  static_cast<std::uint64_t>(status.st_ino),
                  static_cast<std::uint32_t>(status.st_mode), static_cast<std::uint32_t>(status.st_uid),
                  static_cast<std::uint32_t>(status.st_gid),  static_cast<std::int64_t>(status.st_ctim.tv_sec),
                  static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
}

}  // namespace

const std::string& RereadFile::read()
{
    struct stat now;
    if (descriptor_ < 0 || ::stat(native_.c_str(), &now) != 0 || status_of<Status>(now) != status_) {
        let_go();
        OpenFile file = open_for_reading(path_);
        if (fstat(file.descriptor(), &now) != 0) {
            throw FileAccessError(path_ + ": cannot be read (" + system_reason(errno) + ")");
        }
        status_ = status_of<Status>(now);
        descriptor_ = file.release();
    }
    const int failure = naming_file_when_memory_runs_out(path_, "read", [&] {
        return read_all(descriptor_, bytes_, static_cast<std::size_t>(now.st_size));
    });
    if (failure != 0) {
        throw FileAccessError(path_ + ": cannot be read (" + system_reason(failure) + ")");
    }
    return bytes_;
}
#endif

std::string read_file_part(const std::string& path, std::uint64_t offset, std::size_t count)
{
    const OpenFile file = open_for_reading(path);
#ifdef _WIN32
    const bool placed = _lseeki64(file.descriptor(), static_cast<__int64>(offset), SEEK_SET) >= 0;
#else
    const bool placed = lseek(file.descriptor(), static_cast<off_t>(offset), SEEK_SET) >= 0;
#endif
    if (!placed) {
        throw FileAccessError(path + ": cannot be read (" + system_reason(errno) + ")");
    }
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
#ifdef _WIN32
        const int got = _read(file.descriptor(), bytes.data() + filled, static_cast<unsigned>(count - filled));
#else
        const ssize_t got = ::read(file.descriptor(), bytes.data() + filled, count - filled);
#endif
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw FileAccessError(path + ": cannot be read (" + system_reason(errno) + ")");
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

namespace {

// Has `write_to` write a temporary file beside `path`, given as a native path, and renames it
// into place: the all-or-nothing write of both functions below.
template <typename WriteTo>
void write_beside_and_rename(const std::string& path, WriteTo&& write_to)
{
    std::shared_lock claim(save_claim());
    const auto native = native_path(path);
    const auto folder = folder_of(native);
    remove_stale_temporaries_once(folder);
    const auto temporary = temporary_in(folder);
    try {
        write_to(temporary);
    } catch (...) {
        remove_quietly(temporary);
        throw;
    }
    std::error_code error;
    std::filesystem::rename(temporary, native, error);
    if (error) {
        remove_quietly(temporary);
        throw FileAccessError(path + ": cannot be written (" + error.message() + ")");
    }
}

}  // namespace

void write_path_atomically(const std::string& path,
                           const std::function<void(const std::string& temporary_path)>& write_to)
{
    write_beside_and_rename(path, [&](const std::filesystem::path& temporary) { write_to(utf8_text(temporary)); });
}

void write_file_atomically(const std::string& path, std::string_view bytes)
{
    write_beside_and_rename(path, [&](const std::filesystem::path& temporary) {
        const auto fail = [&](int error_number) {
            return FileAccessError(path + ": cannot be written (" + system_reason(error_number) + ")");
        };
        OpenFile out(temporary, O_WRONLY | O_CREAT | O_EXCL);
        if (!out.is_open()) {
            throw fail(errno);
        }
        if (const int failure = write_all(out.descriptor(), bytes); failure != 0) {
            throw fail(failure);
        }
#ifdef _WIN32
        // Windows has no flush of a whole file system for ordinary users: each file goes to
        // the disk before it takes its name.
        if (_commit(out.descriptor()) != 0) {
            throw fail(errno);
        }
#endif
        if (const int failure = out.close(); failure != 0) {
            throw fail(failure);
        }
    });
}

FileAccessError durability_failure(const std::string& folder, int error_number)
{
    return FileAccessError(folder + ": what was written here cannot be saved to disk (" +
                           system_reason(error_number) + ")");
}

void make_durable(const std::string& folder)
{
#ifndef _WIN32
    const auto native = folder.empty() ? std::filesystem::path(".") : native_path(folder);
    OpenFile directory(native, O_RDONLY);
    if (!directory.is_open()) {
        throw durability_failure(folder, errno);
    }
#ifdef __linux__
    if (syncfs(directory.descriptor()) != 0) {
        throw durability_failure(folder, errno);
    }
#else
    sync();
    if (fsync(directory.descriptor()) != 0) {
        throw durability_failure(folder, errno);
    }
#endif
#else
    (void)folder;
#endif
}

void block_saves_for_exit()
{
    save_claim().lock();
}

}  // namespace quorvane
