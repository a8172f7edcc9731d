// The file-system boundary. Paths everywhere else are UTF-8 text; they become native paths
// only here. Any thread may call these functions. Every failure names the file and the
// system's reason.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "formats/errors.h"
#include "texts/file_messages.h"
#include "texts/messages.h"

namespace quorvane {

// The native path for a UTF-8 path text.
std::filesystem::path native_path(std::string_view utf8_path);

// The UTF-8 text of `path`, made absolute against the working folder, with "/" separators
// ("D:/工资/模板.docx" on Windows).
std::string absolute_path(const std::string& utf8_path);

// The whole content of a file. Throws FileNotFoundError when there is no such file,
// FileAccessError when it cannot be read or is a folder, a pipe or a device, which are never
// opened.
std::string read_file(const std::string& path);

// Up to `count` bytes of the file at `path`, from `offset`; fewer where the file ends. The
// same failures as read_file.
std::string read_file_part(const std::string& path, std::uint64_t offset, std::size_t count);

// A file read whole again and again, as a batch run reads its template once per record. Each
// read gives what read_file would give at that moment, with the same failures. Where the
// system allows, the file is kept open and read again through it while its path still names
// that file and its status (owner, permissions, change time) is unchanged: two calls to the
// system instead of six. Not for sharing between threads.
class RereadFile {
public:
    explicit RereadFile(std::string path);
    ~RereadFile();
    RereadFile(const RereadFile&) = delete;
    RereadFile& operator=(const RereadFile&) = delete;

    // The file's content, valid until the next read: one buffer serves every read.
    const std::string& read();

private:
    // Closes the file kept open, if any.
    void let_go();

    std::string path_;
    std::string bytes_;
    std::filesystem::path native_;
    int descriptor_ = -1;
    // The status the kept file had when it was opened; what the path must still show.
    struct Status {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint32_t mode = 0;
        std::uint32_t owner = 0;
        std::uint32_t group = 0;
        std::int64_t changed_seconds = 0;
        std::int64_t changed_nanoseconds = 0;
        bool operator==(const Status&) const = default;
    };
    Status status_;
};

// Replaces the file at `path` with `bytes`, all or nothing: the bytes go to a temporary file
// in the same folder, which is then renamed into place. On failure the temporary file is
// removed, any earlier file at `path` stays as it was, and FileAccessError is thrown.
void write_file_atomically(const std::string& path, std::string_view bytes);

// Calls `write_to(temporary_path)` and renames the temporary file into place, with the same
// all-or-nothing promise; for writers that insist on writing a path themselves.
// `write_to` must throw when it fails.
void write_path_atomically(const std::string& path,
                           const std::function<void(const std::string& temporary_path)>& write_to);

// Removes the file at `path` when it is empty, as one made but never written; failures are
// ignored.
void remove_file_if_empty(const std::string& path);

// How long a file name may be in a folder, in the units its file system counts: bytes on
// POSIX systems, UTF-16 units on Windows.
struct NameLimit {
    std::size_t longest;
    texts::LengthUnit unit;
};

// The limit of the folder at `folder`: what its file system says (NAME_MAX where it says
// nothing) on POSIX systems, 255 UTF-16 units on Windows.
NameLimit name_limit_in(const std::string& folder);

// The length of the UTF-8 `file_name` in the units of NameLimit.
std::size_t name_length(std::string_view file_name);

// Makes the folder at `path` and the folders above it where they are missing. Throws
// FileAccessError naming the folder when one cannot be made or is a file.
void make_folder(const std::string& path);

// Whether two paths name one file: the same text once made absolute and normal, or one
// existing file reached by both.
bool is_same_file(const std::string& first, const std::string& second);

// What makes a file itself, whichever path reaches it: its device (volume) and its number on
// it. Links and, on Windows, names that differ only in letter case reach the same identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names, following links; nullopt when it names none, or its
// identity cannot be had.
std::optional<FileIdentity> identity_of(const std::string& path);

// Whether another program holds the existing file at `path` open so that it cannot be
// replaced: on Windows, a program that opened it without sharing its removal (as Word holds an
// open document); never elsewhere, where a file open in a program is replaced all the same.
bool is_held_open(const std::string& path);

// A file opened for appending, such as a log; every append is checked. Not for sharing
// between threads.
class AppendingFile {
public:
    // Throws FileAccessError when the file cannot be opened or created.
    explicit AppendingFile(const std::string& path);
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    // Appends `bytes` in one write. Throws FileAccessError naming the file and the reason.
    void append(std::string_view bytes);

private:
    std::string path_;
    int descriptor_;
};

// Temporary files are hidden, short and the same length whatever the final name is, so they
// never make a legal name too long: the prefix, 64 bits drawn once per process from the
// system's random source, and a counter, both in hex. Process ids are not used: they repeat
// between containers and between machines that write into one shared folder.
//
// A writer holds its temporary locked from the moment it makes it until it has renamed it
// (POSIX: a lock of the open file, which network file systems keep on the server; Windows: the
// file is open, and opened without sharing its removal). A temporary is abandoned, and the
// first write of a process into a folder removes it, only when both hold:
//   - it can be locked (POSIX) or opened sharing nothing (Windows) at once: no live writer
//     has it;
//   - it was last changed at least kAbandonedTemporaryAge before the temporary this writer has
//     just made in the same folder, both times as that folder's file system gives them, so
//     that the clocks of other machines do not matter. A writer's file is locked a moment
//     after it is made, and no write takes minutes between two changes of its file.
// A live run is never disturbed, and a dead run's leftover, whatever its name, never makes a
// later run fail: names never meet, and a temporary is always made anew.
inline constexpr std::string_view kTemporaryPrefix = ".~qv";
inline constexpr std::chrono::minutes kAbandonedTemporaryAge{10};
bool is_temporary_name(std::string_view file_name);

// How many all-or-nothing writes (write_file_atomically, write_path_atomically) this process
// has completed; final once block_saves_for_exit() has returned.
std::size_t completed_atomic_writes();

// Makes everything written so far into `folder` survive a power cut, in one step for the
// whole file system where the system allows it. Throws FileAccessError naming the folder
// when the system reports that earlier writes were lost (for example a disk found full).
void make_durable(const std::string& folder);
// The failure make_durable throws for `folder` when the system reports `error_number`.
FileAccessError durability_failure(const std::string& folder, int error_number);

// Saves in progress hold a shared claim; the program's exit takes the exclusive claim so it
// waits for saves under way and lets no new one start. Never released once taken.
void block_saves_for_exit();

// Runs `work`, which reads (texts::FileAction::Read) or writes (Write) the file at `path`; a
// lack of memory on the way becomes an OutOfMemoryError naming that file.
template <typename Work>
decltype(auto) naming_file_when_memory_runs_out(const std::string& path, texts::FileAction doing, Work&& work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError(texts::memory_short_for(path, doing));
    }
}

}  // namespace quorvane
