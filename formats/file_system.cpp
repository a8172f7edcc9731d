#include "formats/file_system.h"

#include "texts/file_messages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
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
    OpenFile() = default;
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
    OpenFile& operator=(OpenFile&& other) noexcept
    {
        if (this != &other) {
            close();
            descriptor_ = other.release();
        }
        return *this;
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool is_open() const
    {
        return descriptor_ >= 0;
    }
    int descriptor() const
    {
        return descriptor_;
    }

    // The descriptor, which the caller now closes.
    int release()
    {
        return std::exchange(descriptor_, -1);
    }

    // Returns 0 or an errno value.
    int close()
    {
        return is_open() ? close_descriptor(release()) : 0;
    }

private:
    int descriptor_ = -1;
};

// `call` (a read or a write) again for as long as a signal breaks it off before it has moved a
// byte; its result otherwise, errno with it.
template <typename Call> auto retried_after_signals(Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

// Returns 0 or an errno value.
int write_all(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto written = retried_after_signals([&] {
#ifdef _WIN32
            return _write(descriptor, bytes.data(),
                          static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30)));
#else
            return ::write(descriptor, bytes.data(), bytes.size());
#endif
        });
        if (written < 0) {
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
        const auto count = retried_after_signals([&] {
#ifdef _WIN32
            return _read(descriptor, bytes.data() + filled,
                         static_cast<unsigned>(std::min<std::size_t>(room, 1u << 30)));
#else
            return ::pread(descriptor, bytes.data() + filled, room, static_cast<off_t>(filled));
#endif
        });
        if (count < 0) {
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

// Set once the program is ending. The claim prefers those who share it, so a run that saves
// again and again could keep the exit from ever taking it; a save that sees this waits instead.
std::atomic<bool>& saves_ending()
{
    static std::atomic<bool> ending{false};
    return ending;
}

// Holds the shared claim for one save; never returns once the program is ending.
std::shared_lock<std::shared_mutex> claim_for_a_save()
{
    std::shared_lock claim(save_claim());
    if (saves_ending()) {
        claim.unlock();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }
    return claim;
}

std::filesystem::path parent_or_current(const std::filesystem::path& path)
{
    const auto folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Drawn once per process from the system's random source: the part of every temporary name
// that no other writer shares, on any machine or in any container, where process ids repeat.
std::uint64_t writer_tag()
{
    static const std::uint64_t tag = [] {
        std::random_device source;
        const std::uint64_t high = source();
        return high << 32 | source();
    }();
    return tag;
}

// Whether `text` is 1 to 16 hex digits.
bool is_hex_field(std::string_view text)
{
    return !text.empty() && text.size() <= 16 &&
        text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::filesystem::path temporary_in(const std::filesystem::path& folder)
{
    static std::atomic<unsigned long long> counter{0};
    char name[48];
    char* end = std::copy(kTemporaryPrefix.begin(), kTemporaryPrefix.end(), name);
    // Zero-padded, so that every temporary name has the same length.
    const std::uint64_t tag = writer_tag();
    for (int shift = 60; shift >= 0; shift -= 4) {
        *end++ = "0123456789abcdef"[(tag >> shift) & 0xf];
    }
    *end++ = '-';
    end = std::to_chars(end, std::end(name), counter++, 16).ptr;
    return folder / std::string(name, end);
}

// Takes the lock that tells other writers the file is in use, without waiting. The lock
// belongs to the open file, not to the process, so that closing another descriptor of the
// same file (a library writing it by its path) does not let it go; network file systems pass
// it on to the server. Returns whether it was taken.
bool lock_without_waiting([[maybe_unused]] int descriptor)
{
#ifdef _WIN32
    // A file open here cannot be removed by anyone else: it was not opened for sharing its
    // removal.
    return true;
#elif defined(F_OFD_SETLK)
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
#else
    return flock(descriptor, LOCK_EX | LOCK_NB) == 0;
#endif
}

void remove_quietly(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// The last change of an open file, in nanoseconds of the clock of the file system that
// holds it; nullopt when unknown.
std::optional<std::int64_t> changed_at(int descriptor)
{
#ifdef _WIN32
    struct _stat64 status;
    if (_fstat64(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(status.st_mtime) * 1'000'000'000;
#else
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
#endif
}

// Removes the temporary file at `path` when it is abandoned by the rule of file_system.h,
// `reference` being when this writer's own temporary there was made.
void remove_if_abandoned(const std::filesystem::path& path, std::int64_t reference)
{
#ifdef _WIN32
    // Opened sharing nothing: that fails while anyone else has the file open.
    const int descriptor = _wsopen(path.c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT, _SH_DENYRW);
#else
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
#endif
    if (descriptor < 0) {
        return;
    }
    const auto changed = changed_at(descriptor);
    const bool abandoned = lock_without_waiting(descriptor) && changed &&
        reference - *changed >= std::chrono::nanoseconds(kAbandonedTemporaryAge).count();
#ifndef _WIN32
    // Removed while the lock is held, so no writer can have taken it up in between.
    if (abandoned) {
        remove_quietly(path);
    }
#endif
    close_descriptor(descriptor);
#ifdef _WIN32
    // Windows removes no file that is open.
    if (abandoned) {
        remove_quietly(path);
    }
#endif
}

// Removes the abandoned temporaries in `folder` once per folder and process, when this writer
// has made its own temporary `own` there: enough to clear what a killed run left.
void remove_abandoned_temporaries_once(const std::filesystem::path& folder, const std::filesystem::path& own,
                                       int own_descriptor)
{
    static std::mutex mutex;
    // Kept as native text, which compares faster than paths do.
    static std::set<std::filesystem::path::string_type> swept;
    const std::lock_guard lock(mutex);
    if (!swept.insert(folder.native()).second) {
        return;
    }
    const auto reference = changed_at(own_descriptor);
    if (!reference) {
        return;
    }
    const auto own_name = own.filename();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const auto name = entries->path().filename();
        if (name != own_name && is_temporary_name(utf8_text(name))) {
            remove_if_abandoned(entries->path(), *reference);
        }
    }
}

}  // namespace

std::filesystem::path native_path(std::string_view utf8_path)
{
    std::u8string text(utf8_path.begin(), utf8_path.end());
#ifdef _WIN32
    // Windows' own separator: a long path (\\?\) is taken as written, with no "/" turned into
    // "\\" for it.
    std::replace(text.begin(), text.end(), u8'/', u8'\\');
#endif
    return std::filesystem::path(text);
}

std::string absolute_path(const std::string& utf8_path)
{
#ifdef _WIN32
    // A network path (\\server\share\...), a long path (\\?\C:\..., \\?\UNC\...) or a device
    // path (\\.\C:\...) is absolute as it stands; the library would put the working folder's
    // drive before it. Kept as it is, with "/" separators.
    if (utf8_path.size() > 2 && (utf8_path[0] == '/' || utf8_path[0] == '\\') &&
        (utf8_path[1] == '/' || utf8_path[1] == '\\')) {
        std::string kept = utf8_path;
        std::replace(kept.begin(), kept.end(), '\\', '/');
        return kept;
    }
#endif
    std::error_code error;
    const auto absolute = std::filesystem::absolute(native_path(utf8_path), error);
    if (error) {
        throw FileAccessError(
            texts::file_action_failed(utf8_path, texts::FileAction::FindFromWorkingFolder, error.message()));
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
        throw FileAccessError(texts::file_action_failed(path, texts::FileAction::MakeFolder, error.message()));
    }
}

NameLimit name_limit_in([[maybe_unused]] const std::string& folder)
{
#ifdef _WIN32
    return {255, texts::LengthUnit::Utf16Units};
#else
    const long longest = pathconf(folder.empty() ? "." : native_path(folder).c_str(), _PC_NAME_MAX);
    return {longest > 0 ? static_cast<std::size_t>(longest) : std::size_t{NAME_MAX}, texts::LengthUnit::Bytes};
#endif
}

std::size_t name_length(std::string_view file_name)
{
#ifdef _WIN32
    // Every character beyond the Basic Multilingual Plane, four bytes in UTF-8, is two units.
    std::size_t units = 0;
    for (const char byte : file_name) {
        const auto value = static_cast<unsigned char>(byte);
        units += (value & 0xC0) != 0x80 ? 1 : 0;
        units += value >= 0xF0 ? 1 : 0;
    }
    return units;
#else
    return file_name.size();
#endif
}

void remove_file_if_empty(const std::string& path)
{
    std::error_code error;
    const auto native = native_path(path);
    if (std::filesystem::is_regular_file(native, error) && std::filesystem::file_size(native, error) == 0 && !error) {
        std::filesystem::remove(native, error);
    }
}

bool is_temporary_name(std::string_view file_name)
{
    if (!file_name.starts_with(kTemporaryPrefix)) {
        return false;
    }
    file_name.remove_prefix(kTemporaryPrefix.size());
    const auto dash = file_name.find('-');
    return dash != std::string_view::npos && is_hex_field(file_name.substr(0, dash)) &&
        is_hex_field(file_name.substr(dash + 1));
}

bool is_same_file(const std::string& first, const std::string& second)
{
    const auto normal = [](const std::string& path) {
        try {
            return native_path(absolute_path(path)).lexically_normal();
        } catch (const FileAccessError&) {
            return native_path(path);
        }
    };
    if (normal(first) == normal(second)) {
        return true;
    }
    const auto identity = identity_of(first);
    return identity && identity == identity_of(second);
}

std::optional<FileIdentity> identity_of(const std::string& path)
{
#ifdef _WIN32
    // Opened for no access at all, which any sharing allows; folders need the backup flag.
    HANDLE file = CreateFileW(native_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!known) {
        return std::nullopt;
    }
    return FileIdentity{information.dwVolumeSerialNumber,
                        std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow};
#else
    struct stat status;
    if (::stat(native_path(path).c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
#endif
}

bool is_held_open(const std::string& path)
{
#ifdef _WIN32
    // Asked for the access a replacement needs, sharing everything: only another program's
    // refusal to share can fail it.
    HANDLE file = CreateFileW(native_path(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    CloseHandle(file);
    return false;
#else
    static_cast<void>(path);
    return false;
#endif
}

AppendingFile::AppendingFile(const std::string& path) : path_(path)
{
    OpenFile file(native_path(path), O_WRONLY | O_CREAT | O_APPEND);
    if (!file.is_open()) {
        throw FileAccessError(
            texts::file_action_failed(path, texts::FileAction::OpenForAppending, system_reason(errno)));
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
        throw FileAccessError(texts::file_action_failed(path_, texts::FileAction::Write, system_reason(failure)));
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
            throw FileAccessError(texts::file_is_a_folder(path));
        }
        if (std::filesystem::exists(status)) {
            throw FileAccessError(texts::file_not_regular(path));
        }
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
            throw FileAccessError(texts::file_action_failed(path, texts::FileAction::OpenForReading, error.message()));
        }
        throw FileNotFoundError(texts::file_not_found(path));
    }
    OpenFile file(native, O_RDONLY);
    if (!file.is_open()) {
        throw FileAccessError(texts::file_action_failed(path, texts::FileAction::OpenForReading, system_reason(errno)));
    }
    return file;
}

// read_file into `bytes`, whose memory is used again.
void read_file_into(const std::string& path, std::string& bytes)
{
    const OpenFile file = open_for_reading(path);
    naming_file_when_memory_runs_out(path, texts::FileAction::Read, [&] {
        if (const int failure = read_all(file.descriptor(), bytes, status_size(file)); failure != 0) {
            throw FileAccessError(texts::file_action_failed(path, texts::FileAction::Read, system_reason(failure)));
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
template <typename Status> Status status_of(const struct stat& status)
{
    return Status{static_cast<std::uint64_t>(status.st_dev),        static_cast<std::uint64_t>(status.st_ino),
                  static_cast<std::uint32_t>(status.st_mode),       static_cast<std::uint32_t>(status.st_uid),
                  static_cast<std::uint32_t>(status.st_gid),        static_cast<std::int64_t>(status.st_ctim.tv_sec),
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
            throw FileAccessError(texts::file_action_failed(path_, texts::FileAction::Read, system_reason(errno)));
        }
        status_ = status_of<Status>(now);
        descriptor_ = file.release();
    }
    const int failure = naming_file_when_memory_runs_out(path_, texts::FileAction::Read, [&] {
        return read_all(descriptor_, bytes_, static_cast<std::size_t>(now.st_size));
    });
    if (failure != 0) {
        throw FileAccessError(texts::file_action_failed(path_, texts::FileAction::Read, system_reason(failure)));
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
        throw FileAccessError(texts::file_action_failed(path, texts::FileAction::Read, system_reason(errno)));
    }
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const auto got = retried_after_signals([&] {
#ifdef _WIN32
            return _read(file.descriptor(), bytes.data() + filled, static_cast<unsigned>(count - filled));
#else
            return ::read(file.descriptor(), bytes.data() + filled, count - filled);
#endif
        });
        if (got < 0) {
            throw FileAccessError(texts::file_action_failed(path, texts::FileAction::Read, system_reason(errno)));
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

// The temporary file of one all-or-nothing write: made anew beside the final file, never an
// existing one, and locked while it lives. Removed unless it has been given its final name.
class Temporary {
public:
    // `path` is the final file's, for messages.
    Temporary(const std::filesystem::path& folder, const std::string& path)
    {
        // Names are unique to this process; one met all the same is left to its owner.
        int failure = EEXIST;
        for (int attempt = 0; attempt < 8 && failure == EEXIST; ++attempt) {
            path_ = temporary_in(folder);
            file_ = OpenFile(path_, O_RDWR | O_CREAT | O_EXCL);
            failure = file_.is_open() ? 0 : errno;
        }
        if (failure != 0) {
            throw FileAccessError(texts::file_action_failed(path, texts::FileAction::Write, system_reason(failure)));
        }
        // A file system without locks still has the age rule.
        lock_without_waiting(file_.descriptor());
        remove_abandoned_temporaries_once(folder, path_, file_.descriptor());
    }
    ~Temporary()
    {
        if (!renamed_) {
            file_.close();
            remove_quietly(path_);
        }
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    const std::filesystem::path& path() const { return path_; }
    int descriptor() const { return file_.descriptor(); }

    // Readies the file for a writer that opens it by its path itself. On Windows that writer
    // may share the file with no other handle, so this one is closed: the age rule alone keeps
    // the file meanwhile. Elsewhere the lock stays, as it belongs to this open file.
    void make_way_for_another_writer()
    {
#ifdef _WIN32
        file_.close();
#endif
    }

    // Makes sure what was written has reached the file, for file systems that report a failed
    // write only later: on the network at a close, and on Windows only when the file is made
    // to go to the disk, which Windows needs anyway, having no flush of a whole file system
    // for ordinary users. Returns 0 or an errno value.
    int settle()
    {
#ifdef _WIN32
        if (_commit(file_.descriptor()) != 0) {
            return errno;
        }
        // Windows renames no file that is open.
        return file_.close();
#else
        // Closing a second descriptor reports what closing the file would, and keeps the lock,
        // which lives as long as one descriptor does.
        const int copy = dup(file_.descriptor());
        return copy < 0 ? errno : close_descriptor(copy);
#endif
    }

    // Gives the file its final name `native`; the lock goes once it has it.
    void rename_to(const std::filesystem::path& native, const std::string& path)
    {
        std::error_code error;
        std::filesystem::rename(path_, native, error);
        if (error) {
            throw FileAccessError(texts::file_action_failed(path, texts::FileAction::Write, error.message()));
        }
        renamed_ = true;
        file_.close();
    }

private:
    std::filesystem::path path_;
    OpenFile file_;
    bool renamed_ = false;
};

std::atomic<std::size_t>& completed_writes()
{
    static std::atomic<std::size_t> count{0};
    return count;
}

// Has `write_into` fill a temporary file beside `path` and renames it into place: the
// all-or-nothing write of both functions below.
template <typename WriteInto> void write_beside_and_rename(const std::string& path, WriteInto&& write_into)
{
    const auto claim = claim_for_a_save();
    const auto native = native_path(path);
    Temporary temporary(parent_or_current(native), path);
    write_into(temporary);
    temporary.rename_to(native, path);
    ++completed_writes();
}

}  // namespace

void write_path_atomically(const std::string& path,
                           const std::function<void(const std::string& temporary_path)>& write_to)
{
    write_beside_and_rename(path, [&](Temporary& temporary) {
        temporary.make_way_for_another_writer();
        write_to(utf8_text(temporary.path()));
    });
}

void write_file_atomically(const std::string& path, std::string_view bytes)
{
    write_beside_and_rename(path, [&](Temporary& temporary) {
        int failure = write_all(temporary.descriptor(), bytes);
        if (failure == 0) {
            failure = temporary.settle();
        }
        if (failure != 0) {
            throw FileAccessError(texts::file_action_failed(path, texts::FileAction::Write, system_reason(failure)));
        }
    });
}

std::size_t completed_atomic_writes()
{
    return completed_writes();
}

FileAccessError durability_failure(const std::string& folder, int error_number)
{
    return FileAccessError(
        texts::file_action_failed(folder, texts::FileAction::SaveToDisk, system_reason(error_number)));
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
    saves_ending() = true;
    save_claim().lock();
}

}  // namespace quorvane
