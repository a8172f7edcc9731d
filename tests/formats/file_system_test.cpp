// The file-system boundary: temporary names, stale temporaries, checked writes and the
// system's reasons in every failure.
#include "formats/file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::TempDir;

std::string hex(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lx", value);
    return text;
}

// No system hands out a process id this high.
constexpr unsigned long kNeverAProcess = 0x7ffffff0;

std::string failure_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& failure) {
        return failure.what();
    }
    return "no failure";
}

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

INSTANTIATE_TEST_SUITE_P(
    Names, TemporaryName,
    ::testing::Values(NameCase{"short", ".~qv1f-0", true},
                      NameCase{"longest", ".~qvffffffff-ffffffffffffffff", true},
                      NameCase{"no_counter", ".~qv1f-", false},
                      NameCase{"no_process", ".~qv-3", false},
                      NameCase{"not_hex", ".~qv1g-3", false},
                      NameCase{"process_too_long", ".~qv123456789-3", false},
                      NameCase{"trailing_text", ".~qv1f-3.docx", false},
                      NameCase{"document", "模板-李四.docx", false},
                      NameCase{"old_style", "模板-李四.docx.~tmp12-0", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FileSystem, TheLongestLegalNameIsWrittenAndNoTemporaryStays)
{
    TempDir dir;
    std::string name;
    for (int character = 0; character < 83; ++character) {
        name += "名";
    }
    name += ".docx";
    ASSERT_EQ(name.size(), 254u);
    write_file_atomically(dir.file(name), "bytes");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{name});
    EXPECT_EQ(testing::read_binary_file(native_path(dir.file(name))), "bytes");
}

TEST(FileSystem, TheFirstWriteIntoAFolderRemovesTemporariesOfWritersThatAreGone)
{
    TempDir dir;
    const std::string gone = ".~qv" + hex(kNeverAProcess) + "-3";
    // The process that started this test is still running.
#ifdef _WIN32
    const std::string running = ".~qv" + hex(4) + "-0";
#else
    const std::string running = ".~qv" + hex(static_cast<unsigned long>(getppid())) + "-0";
#endif
    for (const std::string& name : {gone, running, std::string("note.txt")}) {
        testing::write_binary_file(dir.path() / name, "left over");
    }
    write_file_atomically(dir.file("a.docx"), "new");
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{running, "a.docx", "note.txt"}));
}

TEST(FileSystem, FailuresNameTheFileAndTheSystemsReason)
{
    TempDir dir;
    testing::write_binary_file(dir.path() / "plain", "x");
    struct Case {
        std::function<void()> action;
        std::string description;
    };
    const std::vector<Case> cases{
        {[&] { write_file_atomically(dir.file("missing/a.docx"), "x"); },
         dir.file("missing/a.docx") + ": cannot be written (No such file or directory)"},
        {[&] { write_file_atomically(dir.file("plain/a.docx"), "x"); },
         dir.file("plain/a.docx") + ": cannot be written (Not a directory)"},
        {[&] { read_file(dir.file("plain/a.docx")); }, dir.file("plain/a.docx") + ": no such file"},
        {[&] { read_file(dir.file("nothing.docx")); }, dir.file("nothing.docx") + ": no such file"},
        {[&] { AppendingFile log(dir.file("missing/run.log")); },
         dir.file("missing/run.log") + ": cannot be opened for appending (No such file or directory)"},
        {[&] { make_durable(dir.file("missing")); },
         dir.file("missing") + ": what was written here cannot be saved to disk (No such file or directory)"},
#ifdef __linux__
        {[] { AppendingFile("/dev/full").append("line\n"); },
         "/dev/full: cannot be written (No space left on device)"},
#endif
        {[&] { naming_file_when_memory_runs_out(dir.file("big.xlsx"), "read", []() -> int { throw std::bad_alloc(); }); },
         dir.file("big.xlsx") + ": not enough memory to read the file"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(failure_of(each.action), each.description);
    }
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"plain"});
}

#ifndef _WIN32
TEST(FileSystem, AWriteCutShortNamesTheFileAndLeavesTheEarlierOne)
{
    TempDir dir;
    testing::write_binary_file(dir.path() / "a.docx", "earlier");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string failure =
        failure_of([&] { write_file_atomically(dir.file("a.docx"), std::string(4096, 'x')); });
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous_handler);

    EXPECT_EQ(failure, dir.file("a.docx") + ": cannot be written (File too large)");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"a.docx"});
    EXPECT_EQ(testing::read_binary_file(dir.path() / "a.docx"), "earlier");
}
#endif

TEST(FileSystem, WrittenFilesAreMadeDurable)
{
    TempDir dir;
    write_file_atomically(dir.file("a.docx"), "x");
    EXPECT_NO_THROW(make_durable(dir.path().string()));
}

TEST(FileSystem, SameFile)
{
    TempDir dir;
    testing::write_binary_file(dir.path() / "a.docx", "x");
    testing::write_binary_file(dir.path() / "b.docx", "x");
    std::filesystem::create_hard_link(dir.path() / "a.docx", dir.path() / "link.docx");
    struct Case {
        std::string first;
        std::string second;
        bool same;
    };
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
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(absolute_path("模板.docx"), here + "/模板.docx");
    EXPECT_EQ(absolute_path("/x/模板.docx"), "/x/模板.docx");
}

}  // namespace
}  // namespace quorvane
