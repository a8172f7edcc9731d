// The file-system boundary: temporary names, stale temporaries, checked writes and the
// system's reasons in every failure.
#include "formats/file_system.h"
#include "formats/flushing_behind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <tlhelp32.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::TempDir;

// Gives lowercase digits without prefix or padding, so 31 becomes "1f". The buffer has room for
// the 16 digits of a 64-bit value and the closing null.
std::string hex(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lx", value);
    return text;
}

// A process other than this one that runs as long as the test does.
unsigned long some_running_process()
{
#ifdef _WIN32
    // Its parent may not be a Windows process (under Wine it is not): any other will do.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    unsigned long found = 0;
    for (bool more = Process32FirstW(snapshot, &entry); more && found == 0; more = Process32NextW(snapshot, &entry)) {
        // Id 0 is the system's idle process, which is no writer. If no other process is listed,
        // found stays 0 and the function returns 0.
        if (entry.th32ProcessID != 0 && entry.th32ProcessID != GetCurrentProcessId()) {
            found = entry.th32ProcessID;
        }
    }
    CloseHandle(snapshot);
    return found;
#else
    return static_cast<unsigned long>(getppid());
#endif
}

// Turns the outcome of an action into text, so that one comparison covers both success and the
// exact message. Only Error is caught: an exception of another type leaves this function and fails
// the test that called it.
std::string failure_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& failure) {
        return failure.what();
    }
    return "no failure";
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores only.
struct NameCase {
    const char* label;
    const char* name;
    bool temporary;
};

class TemporaryName : public ::testing::TestWithParam<NameCase> {};

TEST_P(TemporaryName, IsRecognised)
{
    EXPECT_EQ(is_temporary_name(GetParam().name), GetParam().temporary);
}

// A temporary's name is ".~qv", 1 to 16 hex digits, "-", 1 to 16 hex digits and nothing after
// them. "longest" has 16 digits on both sides; the two "too_long" cases have 17 on one side. Text
// after the counter or before the prefix makes it an ordinary file, which must never be taken for
// a leftover.
INSTANTIATE_TEST_SUITE_P(Names, TemporaryName,
                         ::testing::Values(NameCase{"short", ".~qv1f-0", true},
                                           NameCase{"longest", ".~qvffffffffffffffff-ffffffffffffffff", true},
                                           NameCase{"process_id_of_earlier_versions", ".~qv1f3a-2", true},
                                           NameCase{"no_counter", ".~qv1f-", false},
                                           NameCase{"no_process", ".~qv-3", false},
                                           NameCase{"not_hex", ".~qv1g-3", false},
                                           NameCase{"writer_too_long", ".~qv0123456789abcdef0-3", false},
                                           NameCase{"counter_too_long", ".~qv1f-0123456789abcdef0", false},
                                           NameCase{"trailing_text", ".~qv1f-3.docx", false},
                                           NameCase{"document", "模板-李四.docx", false},
                                           NameCase{"old_style", "模板-李四.docx.~tmp12-0", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FileSystem, TheLongestLegalNameIsWrittenAndNoTemporaryStays)
{
    TempDir dir;
    std::string name;
    // Each of these characters takes three bytes in UTF-8: 83 * 3 + 5 for ".docx" makes 254, and
    // one more would pass the 255 bytes that common file systems allow. A temporary named by
    // adding to the target's name could not be created here.
    for (int character = 0; character < 83; ++character) {
        name += "名";
    }
    name += ".docx";
    ASSERT_EQ(name.size(), 254u);
    write_file_atomically(dir.file(name), "bytes");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{name});
    EXPECT_EQ(testing::read_binary_file(native_path(dir.file(name))), "bytes");
}

// A temporary held by a live writer: locked as writers lock theirs (POSIX), or open (Windows).
class HeldTemporary {
public:
    // Opens without creating, so the file must exist already. The hold lasts as long as the object
    // does.
    explicit HeldTemporary(const std::filesystem::path& path)
    {
#ifdef _WIN32
        held_ = _wopen(path.c_str(), _O_RDWR | _O_BINARY);
#else
        held_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
        // Zeroed start and length, counted from the beginning, cover the whole file however long
        // it grows. Locks of an open file description also need the process id left at 0.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // The lock belongs to this open file description, not to the process. An ordinary
        // process-owned lock would not stand in the way of another open in the same process, and
        // the test's own write would then see the file as free.
        EXPECT_EQ(fcntl(held_, F_OFD_SETLK, &lock), 0);
#endif
        EXPECT_GE(held_, 0);
    }
    ~HeldTemporary()
    {
#ifdef _WIN32
        _close(held_);
#else
        // Closing the only descriptor also drops the lock.
        close(held_);
#endif
    }

private:
    int held_ = -1;
};

// A temporary is removed only when no writer holds it and it is minutes older than the
// temporary the write has just made; the process ids of earlier versions' names count for
// nothing.
TEST(FileSystem, TheFirstWriteIntoAFolderRemovesOnlyAbandonedTemporaries)
{
    TempDir dir;
    const std::string abandoned = ".~qv0123456789abcdef-3";
    const std::string of_an_earlier_version = ".~qv" + hex(some_running_process()) + "-0";
    const std::string recent = ".~qvfedcba9876543210-0";
    const std::string held = ".~qv00000000000000aa-1";
    // An hour is well past the age of minutes at which a temporary counts as abandoned.
    const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // The note is as old as the abandoned temporaries, but its name is not a temporary's, so age
    // alone must not remove it.
    for (const std::string& name : {abandoned, of_an_earlier_version, recent, held, std::string("note.txt")}) {
        testing::write_binary_file(dir.path() / name, "left over");
        // This one keeps the time of its creation just now: nobody holds it, so only its age
        // protects it.
        if (name != recent) {
            std::filesystem::last_write_time(dir.path() / name, long_ago);
        }
    }
    // Taken after the file has its old time and kept until the test ends, so that during the write
    // below only the hold protects this file.
    const HeldTemporary writing(dir.path() / held);

    write_file_atomically(dir.file("a.docx"), "new");
    // The name with a running process's id is gone: it was old and not held, and that is enough.
    // The expected names stand in sorted order, as the listing gives them.
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{held, recent, "a.docx", "note.txt"}));
}

// Names carry 64 random bits of the process, not its id, which repeats between containers and
// machines that write into one folder.
TEST(FileSystem, TemporaryNamesCarryTheWritersRandomPart)
{
    TempDir dir;
    std::vector<std::string> names;
    for (const char* file : {"a.xlsx", "b.xlsx"}) {
        // The callback is given the temporary's path and must create the file there; the rename to
        // the final name follows once it returns.
        write_path_atomically(dir.file(file), [&](const std::string& temporary) {
            // Keeps what follows the last separator of either kind. Without a separator, npos + 1
            // is 0 and the whole string is kept.
            names.push_back(temporary.substr(temporary.find_last_of("/\\") + 1));
            testing::write_binary_file(testing::utf8_path(temporary), "x");
        });
    }
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names) {
        // The hyphen at position 20 means 4 characters of prefix and 16 digits, leading zeros
        // included.
        EXPECT_TRUE(is_temporary_name(name)) << name;
        // The writer's part is always 16 digits; the counter is this process's own.
        EXPECT_EQ(name.find('-'), std::string(".~qv0123456789abcdef").size()) << name;
    }
    // The first 20 characters are the prefix and the writer's part, equal for both writes of this
    // process; the names then differ only by the counter.
    EXPECT_EQ(names[0].substr(0, 20), names[1].substr(0, 20));
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"a.xlsx", "b.xlsx"}));
}

TEST(FileSystem, FailuresNameTheFileAndTheSystemsReason)
{
    TempDir dir;
    // An ordinary file, which the cases below use as if it were a folder.
    testing::write_binary_file(dir.path() / "plain", "x");
    struct Case {
        std::function<void()> action;
        std::string description;
    };
    // The actions share one folder and run in this order, each expected to leave it unchanged. On
    // Linux, /dev/full opens normally and refuses what is written, so that failure comes from
    // appending and not from opening.
    const std::vector<Case> cases{
        {[&] { write_file_atomically(dir.file("missing/a.docx"), "x"); },
         dir.file("missing/a.docx") + ": cannot be written (No such file or directory)"},
#ifdef _WIN32
        // Windows does not tell a file on the way from a missing folder.
        {[&] { write_file_atomically(dir.file("plain/a.docx"), "x"); },
         dir.file("plain/a.docx") + ": cannot be written (No such file or directory)"},
#else
        {[&] { write_file_atomically(dir.file("plain/a.docx"), "x"); },
         dir.file("plain/a.docx") + ": cannot be written (Not a directory)"},
#endif
        {[&] { read_file(dir.file("plain/a.docx")); }, dir.file("plain/a.docx") + ": no such file"},
        {[&] { read_file(dir.file("nothing.docx")); }, dir.file("nothing.docx") + ": no such file"},
        {[&] { AppendingFile log(dir.file("missing/run.log")); },
         dir.file("missing/run.log") + ": cannot be opened for appending (No such file or directory)"},
#ifndef _WIN32
        // Windows has no step that makes a folder's writes durable at once.
        {[&] { make_durable(dir.file("missing")); },
         dir.file("missing") + ": what was written here cannot be saved to disk (No such file or directory)"},
        {[&] { FlushingBehind(dir.file("missing")).finish(); },
         dir.file("missing") + ": what was written here cannot be saved to disk (No such file or directory)"},
#endif
#ifdef __linux__
        {[] { AppendingFile("/dev/full").append("line\n"); }, "/dev/full: cannot be written (No space left on device)"},
#endif
        {[&] {
             // Memory does not really run out: the action throws what a failed allocation throws,
             // and the wrapper must turn it into an Error naming the file and what was being done.
             naming_file_when_memory_runs_out(dir.file("big.xlsx"), texts::FileAction::Read,
                                              []() -> int { throw std::bad_alloc(); });
         },
         dir.file("big.xlsx") + ": not enough memory to read the file"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(failure_of(each.action), each.description);
    }
    // No failed write left a temporary behind or created the missing folder.
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"plain"});
}

#ifndef _WIN32
TEST(FileSystem, AWriteCutShortNamesTheFileAndLeavesTheEarlierOne)
{
    TempDir dir;
    testing::write_binary_file(dir.path() / "a.docx", "earlier");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a file passes the limit. Ignored, it lets the
    // write fail with "File too large" instead.
    const auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again without privileges.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 4096 bytes against a limit of 1024, so the write cannot complete. The failure is kept as
    // text and checked only after the limit and the handler are back, since both apply to the
    // whole process, including a report the test program may be writing.
    const std::string failure = failure_of([&] { write_file_atomically(dir.file("a.docx"), std::string(4096, 'x')); });
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous_handler);

    EXPECT_EQ(failure, dir.file("a.docx") + ": cannot be written (File too large)");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"a.docx"});
    // The earlier content survives because the new bytes go to a temporary, which replaces the
    // target only when complete.
    EXPECT_EQ(testing::read_binary_file(dir.path() / "a.docx"), "earlier");
}
#endif

TEST(FileSystem, WrittenFilesAreMadeDurable)
{
    TempDir dir;
    write_file_atomically(dir.file("a.docx"), "x");
    // Whether the bytes reached the disk cannot be observed from here, so the test asks only that
    // the call succeeds.
    EXPECT_NO_THROW(make_durable(dir.folder()));
}

// Files written over several background flushes, and while the last one runs, are there whole
// once finish() returns; flushing that is never finished just stops.
TEST(FileSystem, FilesWrittenWhileFlushingBehindAreMadeDurable)
{
    TempDir dir;
    FlushingBehind flushing(dir.folder());
    std::vector<std::string> names;
    // The pauses spread the writes over at least 80 milliseconds, so that flushing in the
    // background overlaps them.
    for (int file = 0; file < 40; ++file) {
        names.push_back("文档" + std::to_string(file) + ".docx");
        // Letters repeat after 26 files but sizes do not: file 0 is 5000 times 'a' and file 26 is
        // 5026 times 'a'. A file given another's content would therefore be noticed.
        write_file_atomically(dir.file(names.back()), std::string(5000 + file, static_cast<char>('a' + file % 26)));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_NO_THROW(flushing.finish());
    // The listing is in byte order, not in order of number: 10 comes before 2.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.listing(), names);
    for (int file = 0; file < 40; ++file) {
        EXPECT_EQ(read_file(dir.file("文档" + std::to_string(file) + ".docx")),
                  std::string(5000 + file, static_cast<char>('a' + file % 26)));
    }
    // Declared last and so destroyed first, while the folder still exists; its destructor must end
    // the flushing without finish().
    const FlushingBehind never_finished(dir.folder());
}

// Each read must give what opening the file afresh gives, however it changed in between.
TEST(FileSystem, AFileReadAgainGivesItsContentAtEachRead)
{
    TempDir dir;
    const std::filesystem::path native = dir.path() / testing::utf8_path("模板.docx");
    const std::string path = dir.file("模板.docx");
    testing::write_binary_file(native, "first");
    // One object serves all the steps, so whatever it keeps from one read is put to the test by
    // the next change.
    RereadFile file(path);
    struct Step {
        std::string what;
        std::function<void()> change;
        std::string content;
        // Empty when the read must succeed.
        std::string failure;
    };
    // The order matters, as each step starts from what the one before left. "first" and "other"
    // are both five bytes and written in quick succession, so size cannot reveal that change. An
    // emptied file is a successful read of nothing, unlike a removed one.
    const std::vector<Step> steps{
        {"unchanged", [] {}, "first", ""},
        {"unchanged again", [] {}, "first", ""},
        {"rewritten in place, same size", [&] { testing::write_binary_file(native, "other"); }, "other", ""},
        {"grown in place", [&] { testing::write_binary_file(native, std::string(70000, 'g')); },
         std::string(70000, 'g'), ""},
        {"emptied", [&] { testing::write_binary_file(native, ""); }, "", ""},
        {"replaced by a rename", [&] { write_file_atomically(path, "renamed"); }, "renamed", ""},
        {"removed", [&] { std::filesystem::remove(native); }, "", path + ": no such file"},
        {"made again", [&] { testing::write_binary_file(native, "again"); }, "again", ""},
        {"a folder now",
         [&] {
             std::filesystem::remove(native);
             std::filesystem::create_directory(native);
         },
         "", path + ": a folder, not a file"},
        {"a file once more",
         [&] {
             std::filesystem::remove(native);
             testing::write_binary_file(native, "last");
         },
         "last", ""},
    };
    for (const Step& step : steps) {
        step.change();
        // New for each step, so that a failed read is seen to leave it empty instead of showing
        // the previous content.
        std::string content;
        const std::string failure = failure_of([&] { content = file.read(); });
        EXPECT_EQ(failure, step.failure.empty() ? "no failure" : step.failure) << step.what;
        EXPECT_EQ(content, step.content) << step.what;
    }
}

// An output open in a word processor: on Windows one that opened it without sharing its
// removal holds it; a program that shares it, or any program elsewhere, does not.
TEST(FileSystem, AFileIsHeldOpenOnlyByAProgramThatWillNotShareIt)
{
    TempDir dir;
    testing::write_binary_file(dir.path() / testing::utf8_path("模板-李四.docx"), "x");
    const std::string path = dir.file("模板-李四.docx");
    EXPECT_FALSE(is_held_open(path));
    // A file that does not exist is not held by anyone.
    EXPECT_FALSE(is_held_open(dir.file("没有.docx")));
#ifdef _WIN32
    for (const bool sharing : {false, true}) {
        // Sharing only reading keeps others from writing or removing the file while the handle is
        // open; with all three flags they may do both.
        const DWORD share = FILE_SHARE_READ | (sharing ? FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0);
        HANDLE word = CreateFileW((dir.path() / testing::utf8_path("模板-李四.docx")).c_str(),
                                  GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(word, INVALID_HANDLE_VALUE);
        EXPECT_EQ(is_held_open(path), !sharing) << sharing;
        CloseHandle(word);
    }
#else
    const int word = open((dir.path() / testing::utf8_path("模板-李四.docx")).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(word, 0);
    // Opening a file on POSIX does not keep others from replacing or removing it, so an open
    // descriptor does not count as holding.
    EXPECT_FALSE(is_held_open(path));
    close(word);
#endif
    EXPECT_FALSE(is_held_open(path));
}

TEST(FileSystem, SameFile)
{
    TempDir dir;
    testing::write_binary_file(dir.path() / "a.docx", "x");
    testing::write_binary_file(dir.path() / "b.docx", "x");
    // A second name for the same file, which comparing paths cannot detect.
    std::filesystem::create_hard_link(dir.path() / "a.docx", dir.path() / "link.docx");
    struct Case {
        std::string first;
        std::string second;
        bool same;
    };
    // The folder "sub" does not exist, yet "sub/.." must still cancel out. "new.log" does not
    // exist either, so only its path can be compared. The files "a.docx" and "b.docx" have equal
    // content and still differ.
    for (const Case& each : std::vector<Case>{
             {dir.file("a.docx"), dir.file("a.docx"), true},
             {dir.file("a.docx"), dir.file("sub/../a.docx"), true},
             {dir.file("a.docx"), dir.file("link.docx"), true},
             {dir.file("new.log"), dir.file("./new.log"), true},
             {dir.file("a.docx"), dir.file("b.docx"), false},
             {dir.file("new.log"), dir.file("a.docx"), false},
         }) {
        EXPECT_EQ(is_same_file(each.first, each.second), each.same) << each.first << " " << each.second;
    }
}

TEST(FileSystem, AbsolutePathIsTakenAgainstTheWorkingFolder)
{
    // This string is of char8_t, hence the copy through iterators to get the same UTF-8 bytes as
    // char.
    const auto here = std::filesystem::current_path().generic_u8string();
    EXPECT_EQ(absolute_path("模板.docx"), std::string(here.begin(), here.end()) + "/模板.docx");
#ifdef _WIN32
    // A path from the root stays on the working folder's drive; backslashes become "/".
    const std::string drive = std::string(here.begin(), here.begin() + 2);
    EXPECT_EQ(absolute_path("/x/模板.docx"), drive + "/x/模板.docx");
    EXPECT_EQ(absolute_path("D:\\工资\\模板.docx"), "D:/工资/模板.docx");
#else
    EXPECT_EQ(absolute_path("/x/模板.docx"), "/x/模板.docx");
#endif
}

}  // namespace
}  // namespace quorvane
