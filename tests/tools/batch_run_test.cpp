// Drives the real batch_run executable on fixtures built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <sys/stat.h>
#endif

#include "support/batch_run_process.h"
#include "support/docx_fixture.h"
#include "support/package_check.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::lines_of;

// How the driver shows a path given relative to the working folder that `written_out` spells
// out: Windows takes "." and ".." out of it.
std::string as_made_absolute(const std::string& written_out)
{
#ifdef _WIN32
    const auto normal = testing::utf8_path(written_out).lexically_normal().generic_u8string();
    return std::string(normal.begin(), normal.end());
#else
    return written_out;
#endif
}
using testing::ProcessOutcome;
using testing::TempDir;

class BatchRunTool : public ::testing::Test {
protected:
    ProcessOutcome run(const std::vector<std::string>& arguments, const testing::ProcessSetting& setting = {})
    {
        return testing::run_process(BATCH_RUN_EXE, arguments, scratch, setting);
    }

    void write_inputs(const std::vector<std::vector<std::string>>& rows,
                      const std::string& body = "<w:p><w:r><w:t>甲方：oo名称oo</w:t></w:r></w:p>")
    {
        testing::write_binary_file(work.path() / testing::utf8_path("合同 模板.docx"), testing::make_docx(body));
        testing::write_table(work.file("名单.xlsx"), "替换信息", testing::text_rows(rows));
    }

    std::string log_text() const
    {
        return std::filesystem::exists(scratch.path() / "run.log")
            ? testing::read_binary_file(scratch.path() / "run.log")
            : std::string();
    }

    testing::ProcessSetting in_work_folder() const { return {work.path(), ""}; }

    TempDir work;
    TempDir scratch;
};

TEST_F(BatchRunTool, WrongArgumentsPrintOneLineWithTheUsage)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string what;
    };
    for (const Case& each : std::vector<Case>{
             {{}, "a template and a table are needed"},
             {{"--log", "x.log", "a.docx"}, "a template and a table are needed"},
             {{"a.docx", "b.xlsx", "c.xlsx"}, "only a template and a table are taken"},
             {{"--lag", "x", "a", "b"}, "unknown option --lag"},
             {{"a.docx", "b.xlsx", "--log"}, "--log needs a file"},
         }) {
        const ProcessOutcome outcome = run(each.arguments);
        EXPECT_EQ(outcome.exit_code, 2) << each.what;
        EXPECT_EQ(outcome.err,
                  "quorvane-batch: " + each.what +
                      "; usage: quorvane-batch [--log FILE] [--quiet] TEMPLATE.docx TABLE.xlsx\n");
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(BatchRunTool, HelpAndVersionGoToStandardOutput)
{
    const ProcessOutcome help = run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.err, "");
    for (const char* mentioned : {"--log FILE", "--quiet", "--help", "--version", "exit status", "  0  ", "  1  ",
                                  "  2  ", "--check", "--json", "--mend", "--output FILE", "  3  "}) {
        EXPECT_NE(help.out.find(mentioned), std::string::npos) << mentioned;
    }

    const ProcessOutcome version = run({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "quorvane-batch 1.0.0\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(BatchRunTool, QuietLeavesOutTheTracesAndNoLogIsWrittenWithoutLog)
{
    write_inputs({{"oo名称oo"}, {"李四"}, {"王五"}});

    const ProcessOutcome outcome = run({"--quiet", work.file("合同 模板.docx"), work.file("名单.xlsx")});

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(lines_of(outcome.out),
              (std::vector<std::string>{work.file("名单.xlsx"), work.file("合同 模板.docx"), work.folder() + "/",
                                        work.file("合同 模板-李四.docx"), work.folder() + "/",
                                        work.file("合同 模板-王五.docx")}));
    EXPECT_EQ(work.listing(),
              (std::vector<std::string>{"合同 模板-李四.docx", "合同 模板-王五.docx", "合同 模板.docx", "名单.xlsx"}));
    EXPECT_EQ(scratch.listing(), (std::vector<std::string>{"err", "out"}));
}

#ifndef _WIN32
// The lines a terminal keeps of what was written to it: a carriage return goes back to the
// line's start, where what follows overwrites what stood there; a line feed keeps the line,
// without the spaces at its end.
std::vector<std::string> screen_lines(const std::string& written)
{
    std::vector<std::string> kept;
    std::string line;
    std::size_t column = 0;
    for (const char c : written) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            line.erase(line.find_last_not_of(' ') + 1);
            kept.push_back(line);
            line.clear();
            column = 0;
        } else {
            if (column < line.size()) {
                line[column] = c;
            } else {
                line.push_back(c);
            }
            ++column;
        }
    }
    return kept;
}

// Under a pseudo-terminal (script(1)) standard error is a terminal: the bar shows the records
// and the run ends with a summary in its place. With standard output sent to a file, as in
// scripts, the summary is all the terminal keeps; with standard output on the same terminal
// its lines scroll above the bar and the terminal keeps them, then the summary. Redirected,
// standard error stays empty.
TEST_F(BatchRunTool, ProgressBarIsDrawnOnATerminalAndCleared)
{
    write_inputs({{"oo名称oo"}, {"李四"}, {"王五"}});
    const std::string command =
        "'" + std::string(BATCH_RUN_EXE) + "' '" + work.file("合同 模板.docx") + "' '" + work.file("名单.xlsx") + "'";
    const std::vector<std::string> stdout_lines{work.file("名单.xlsx"),
                                                work.file("合同 模板.docx"),
                                                work.folder() + "/",
                                                work.file("合同 模板-李四.docx"),
                                                "//****//正在第1行替换:oo名称oo----->李四",
                                                work.folder() + "/",
                                                work.file("合同 模板-王五.docx"),
                                                "//****//正在第1行替换:oo名称oo----->王五"};
    const std::string summary_start = "2 documents written to " + work.folder() + "/ in ";

    const ProcessOutcome to_file = testing::run_process(
        "script", {"-qec", command + " >'" + scratch.file("inner_out") + "'", "/dev/null"}, scratch);
    EXPECT_EQ(to_file.exit_code, 0) << to_file.err;
    EXPECT_NE(to_file.out.find("/2  "), std::string::npos) << to_file.out;
    EXPECT_NE(to_file.out.find("docs/s"), std::string::npos) << to_file.out;
    const std::vector<std::string> kept = screen_lines(to_file.out);
    ASSERT_EQ(kept.size(), 1u) << to_file.out;
    EXPECT_TRUE(kept[0].starts_with(summary_start) && kept[0].ends_with(" s")) << kept[0];
    EXPECT_EQ(lines_of(testing::read_binary_file(scratch.file("inner_out"))), stdout_lines);

    std::filesystem::remove(work.path() / testing::utf8_path("合同 模板-李四.docx"));
    std::filesystem::remove(work.path() / testing::utf8_path("合同 模板-王五.docx"));
    const ProcessOutcome shared = testing::run_process("script", {"-qec", command, "/dev/null"}, scratch);
    EXPECT_EQ(shared.exit_code, 0) << shared.err;
    EXPECT_NE(shared.out.find("docs/s"), std::string::npos) << shared.out;
    std::vector<std::string> screen = screen_lines(shared.out);
    ASSERT_EQ(screen.size(), stdout_lines.size() + 1) << shared.out;
    EXPECT_TRUE(screen.back().starts_with(summary_start)) << screen.back();
    screen.pop_back();
    EXPECT_EQ(screen, stdout_lines) << shared.out;

    const ProcessOutcome redirected = run({work.file("合同 模板.docx"), work.file("名单.xlsx")});
    EXPECT_EQ(redirected.err, "");
}
#endif

TEST_F(BatchRunTool, RunWritesOutputsDiagnosticsAndAppendsTheLog)
{
    write_inputs({{"oo名称oo"}, {"李四"}, {"王五"}});
    const std::vector<std::string> arguments{"--log", scratch.file("run.log"), work.file("合同 模板.docx"),
                                             work.file("名单.xlsx")};

    const ProcessOutcome outcome = run(arguments);

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(lines_of(outcome.out),
              (std::vector<std::string>{work.file("名单.xlsx"), work.file("合同 模板.docx"), work.folder() + "/",
                                        work.file("合同 模板-李四.docx"), "//****//正在第1行替换:oo名称oo----->李四",
                                        work.folder() + "/", work.file("合同 模板-王五.docx"),
                                        "//****//正在第1行替换:oo名称oo----->王五"}));
    const std::string one_run = "#共需生成2个替换后的新文件,已替换完成1个，\n#------------------------------\n"
                                "#共需生成2个替换后的新文件,已替换完成2个，\n#------------------------------\n";
    EXPECT_EQ(log_text(), one_run);
    EXPECT_EQ(work.listing(),
              (std::vector<std::string>{"合同 模板-李四.docx", "合同 模板-王五.docx", "合同 模板.docx", "名单.xlsx"}));

    ASSERT_EQ(run(arguments).exit_code, 0);
    EXPECT_EQ(log_text(), one_run + one_run);
}

// Windows keeps device names (CON, NUL, COM1 ...) and names ending in a dot or a space from
// being files, but an output's name always starts with the template's and ends in ".docx":
// such values stand inside it and are written like any other.
TEST_F(BatchRunTool, ValuesThatWindowsRefusesAsWholeNamesAreFilledIn)
{
    write_inputs({{"oo名称oo"}, {"CON"}, {"NUL.txt"}, {"COM1"}, {"lpt9"}, {"末尾点."}, {"末尾空格 "}});

    const ProcessOutcome outcome =
        run({"--log", scratch.file("run.log"), work.file("合同 模板.docx"), work.file("名单.xlsx")});

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(work.listing(),
              (std::vector<std::string>{"合同 模板-COM1.docx", "合同 模板-CON.docx", "合同 模板-NUL.txt.docx",
                                        "合同 模板-lpt9.docx", "合同 模板-末尾点..docx", "合同 模板-末尾空格 .docx",
                                        "合同 模板.docx", "名单.xlsx"}));
    EXPECT_NE(testing::body_xml_of(testing::read_binary_file(work.file("合同 模板-CON.docx"))).find("甲方：CON"),
              std::string::npos);
}

TEST_F(BatchRunTool, FailureExitsWithOneAndDescribesItOnStandardError)
{
    write_inputs({{"oo名称oo"}, {"李四"}, {"销售\\北京"}});
    const ProcessOutcome outcome =
        run({"--log", scratch.file("run.log"), work.file("合同 模板.docx"), work.file("名单.xlsx")});

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("销售\\北京"), std::string::npos) << outcome.err;
    EXPECT_EQ(lines_of(log_text()).size(), 2u);
    EXPECT_EQ(work.listing(), (std::vector<std::string>{"合同 模板-李四.docx", "合同 模板.docx", "名单.xlsx"}));

    const ProcessOutcome missing =
        run({"--log", scratch.file("other.log"), work.file("合同 模板.docx"), "请选择 Excel 文件路径"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("请选择 Excel 文件路径"), std::string::npos) << missing.err;
    EXPECT_EQ(lines_of(missing.out).size(), 2u);
    EXPECT_EQ(testing::read_binary_file(scratch.path() / "other.log"), "");
}

// A name the file system refuses for its length is said with its row and the limit, not with
// the system's bare words; the documents before it stay.
TEST_F(BatchRunTool, ANameTooLongIsSaidWithItsRowAndTheLimit)
{
    const std::string long_name(300, 'a');
    write_inputs({{"oo名称oo"}, {"李四"}, {long_name}});
    const ProcessOutcome outcome = run({work.file("合同 模板.docx"), work.file("名单.xlsx")});

    EXPECT_EQ(outcome.exit_code, 1);
#ifdef _WIN32
    const std::string limit = "311 UTF-16 units, more than the 255";
#else
    const std::string limit = "319 bytes, more than the 255";
#endif
    EXPECT_EQ(outcome.err,
              work.file("合同 模板-" + long_name + ".docx") + ": the name of row 3, \"" + long_name +
                  "\", makes a file name of " + limit + " a name may have in this folder\n");
    EXPECT_EQ(work.listing(), (std::vector<std::string>{"合同 模板-李四.docx", "合同 模板.docx", "名单.xlsx"}));
}

TEST_F(BatchRunTool, RelativePathsAreTakenAgainstTheWorkingFolder)
{
    write_inputs({{"oo名称oo"}, {"李四"}});
    const ProcessOutcome outcome = run({"--log", "run.log", "合同 模板.docx", "./名单.xlsx"}, in_work_folder());

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(lines_of(outcome.out).front(), as_made_absolute(work.file("./名单.xlsx")));
    EXPECT_EQ(work.listing(),
              (std::vector<std::string>{"run.log", "合同 模板-李四.docx", "合同 模板.docx", "名单.xlsx"}));
}

TEST_F(BatchRunTool, ALogThatIsTheTemplateOrTheTableIsRefusedBeforeAnythingIsWritten)
{
    write_inputs({{"oo名称oo"}, {"李四"}});
    const std::string template_bytes = testing::read_binary_file(work.path() / testing::utf8_path("合同 模板.docx"));
    const std::string folder_name = work.folder().substr(work.folder().rfind('/') + 1);
    struct Case {
        std::string log;
        std::string described;
    };
    std::vector<Case> cases{
        {"合同 模板.docx", work.file("合同 模板.docx")},
        {"./名单.xlsx", work.file("./名单.xlsx")},
        {"../" + folder_name + "/名单.xlsx", work.file("../" + folder_name + "/名单.xlsx")},
    };
#ifndef _WIN32
    std::filesystem::create_symlink(work.path() / testing::utf8_path("名单.xlsx"),
                                    scratch.path() / testing::utf8_path("表的链接"));
    cases.push_back({scratch.file("表的链接"), scratch.file("表的链接")});
#endif
    for (Case& each : cases) {
        each.described = as_made_absolute(each.described);
        const ProcessOutcome outcome = run({"--log", each.log, "合同 模板.docx", "名单.xlsx"}, in_work_folder());
        EXPECT_EQ(outcome.exit_code, 2) << each.log;
        EXPECT_EQ(outcome.err, each.described + ": the log file cannot be the template or the table\n");
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_EQ(work.listing(), (std::vector<std::string>{"合同 模板.docx", "名单.xlsx"}));
    EXPECT_EQ(testing::read_binary_file(work.path() / testing::utf8_path("合同 模板.docx")), template_bytes);
}

// Each case fails part-way; the description names the file and the system's reason, only
// whole documents remain and no temporary file. The limits are set through a POSIX shell.
#ifndef _WIN32
// A body whose package is well over the file size limit below, however it is compressed.
std::string large_body()
{
    std::string body;
    unsigned value = 1;
    for (int paragraph = 0; paragraph < 400; ++paragraph) {
        value = value * 1103515245u + 12345u;
        body += testing::paragraph_xml(testing::run_xml("oo名称oo " + std::to_string(value)));
    }
    return body;
}

TEST_F(BatchRunTool, FileSystemFailuresEndTheRunWithTheirReason)
{
    write_inputs({{"oo名称oo"}, {"李四"}, {"王五"}}, large_body());
    ASSERT_GT(std::filesystem::file_size(work.path() / testing::utf8_path("合同 模板.docx")), 4u * 1024);
    struct Case {
        std::string label;
        std::string log;
        std::string shell_prefix;
        std::string description;
        std::vector<std::string> listing;
    };
    for (const Case& each : std::vector<Case>{
             {"full disk for the log",
              "/dev/full",
              "",
              "/dev/full: cannot be written (No space left on device)",
              {"合同 模板-李四.docx", "合同 模板.docx", "名单.xlsx"}},
             {"outputs over the size limit",
              scratch.file("run.log"),
              "trap '' XFSZ; ulimit -f 2;",
              work.file("合同 模板-李四.docx") + ": cannot be written (File too large)",
              {"合同 模板.docx", "名单.xlsx"}},
             // SIGXFSZ at its default would end the driver without a word.
             {"outputs over the size limit, the signal at its default",
              scratch.file("run.log"),
              "ulimit -f 2;",
              work.file("合同 模板-李四.docx") + ": cannot be written (File too large)",
              {"合同 模板.docx", "名单.xlsx"}},
         }) {
        const ProcessOutcome outcome =
            run({"--log", each.log, work.file("合同 模板.docx"), work.file("名单.xlsx")}, {{}, each.shell_prefix});
        EXPECT_EQ(outcome.exit_code, 1) << each.label;
        EXPECT_EQ(outcome.err, each.description + "\n") << each.label;
        EXPECT_EQ(work.listing(), each.listing) << each.label;
        for (const std::string& name : work.listing()) {
            EXPECT_EQ(testing::package_problems(testing::read_binary_file(work.path() / testing::utf8_path(name))),
                      std::vector<std::string>{})
                << name;
            if (name.ends_with("李四.docx")) {
                std::filesystem::remove(work.path() / testing::utf8_path(name));
            }
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Sanitizer builds reserve far more address space than the limit allows.
TEST_F(BatchRunTool, RunningOutOfMemoryNamesTheFile)
{
    // 60 MB of main part in a package of a few hundred kilobytes.
    const std::string paragraph = testing::paragraph_xml(testing::run_xml(std::string(1000, 'x')));
    std::string body;
    body.reserve(paragraph.size() * 60000);
    for (int count = 0; count < 60000; ++count) {
        body += paragraph;
    }
    write_inputs({{"oo名称oo"}, {"李四"}}, body);
    body = {};

    const ProcessOutcome outcome =
        run({"--log", scratch.file("run.log"), work.file("合同 模板.docx"), work.file("名单.xlsx")},
            {{}, "ulimit -v 100000;"});
    EXPECT_EQ(outcome.exit_code, 1);
    const bool names_the_template =
        outcome.err == work.file("合同 模板.docx") + ": not enough memory to read the file\n";
    const bool names_the_output =
        outcome.err == work.file("合同 模板-李四.docx") + ": not enough memory to write the file\n";
    // The limit also bounds the threads' stacks, which may be what is found missing first.
    const bool names_a_thread = outcome.err.starts_with("cannot start the thread that ") &&
        outcome.err.ends_with(": Resource temporarily unavailable\n");
    EXPECT_TRUE(names_the_template || names_the_output || names_a_thread) << outcome.err;
    EXPECT_EQ(work.listing(), (std::vector<std::string>{"合同 模板.docx", "名单.xlsx"}));
}
#endif
#endif

// A folder, and a pipe that nothing writes to, are named as what they are, at once.
TEST_F(BatchRunTool, InputsThatAreNoFilesAreNamed)
{
    write_inputs({{"oo名称oo"}, {"李四"}});
    std::filesystem::create_directory(work.path() / testing::utf8_path("文件夹.docx"));
    const ProcessOutcome folder = run({work.file("文件夹.docx"), work.file("名单.xlsx")});
    EXPECT_EQ(folder.exit_code, 1);
    EXPECT_EQ(folder.err, work.file("文件夹.docx") + ": a folder, not a file\n");
#ifndef _WIN32
    ASSERT_EQ(mkfifo((work.folder() + "/管道.xlsx").c_str(), 0600), 0);
    const ProcessOutcome pipe = run({work.file("合同 模板.docx"), work.file("管道.xlsx")});
    EXPECT_EQ(pipe.exit_code, 1);
    EXPECT_EQ(pipe.err, work.file("管道.xlsx") + ": not a regular file (a pipe, a device or a socket)\n");
#endif
}

// Deep folders: the whole path is over 300 characters, more than Windows' classic limit of 260.
TEST_F(BatchRunTool, LongPathsAreFilledIn)
{
    const std::string deep =
        "合同/" + std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c') + "/工资";
    std::filesystem::create_directories(work.path() / testing::utf8_path(deep));
    const std::string folder = work.file(deep);
    ASSERT_GT(folder.size(), 300u);
    testing::write_binary_file(folder + "/模板.docx",
                               testing::make_docx("<w:p><w:r><w:t>甲方：oo名称oo</w:t></w:r></w:p>"));
    // The table writer of the fixtures takes short paths only.
    testing::write_table(scratch.file("名单.xlsx"), "替换信息", testing::text_rows({{"oo名称oo"}, {"李四"}}));
    std::filesystem::rename(scratch.path() / testing::utf8_path("名单.xlsx"),
                            testing::utf8_path(folder + "/名单.xlsx"));

    const ProcessOutcome outcome =
        run({"--log", scratch.file("run.log"), folder + "/模板.docx", folder + "/名单.xlsx"});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_NE(testing::body_xml_of(testing::read_binary_file(folder + "/模板-李四.docx")).find("甲方：李四"),
              std::string::npos);
}

#ifdef _WIN32
// Windows' own form: a drive letter and backslashes, as Explorer and the command prompt give
// paths. Messages and outputs show them with "/".
TEST_F(BatchRunTool, BackslashPathsWithADriveLetterAreFilledIn)
{
    write_inputs({{"oo名称oo"}, {"李四"}});
    const auto native = [&](const std::string& name) {
        const auto text = (work.path() / testing::utf8_path(name)).make_preferred().u8string();
        return std::string(text.begin(), text.end());
    };
    ASSERT_EQ(native("名单.xlsx").substr(1, 2), ":\\");

    const ProcessOutcome outcome = run({"--log", native("run.log"), native("合同 模板.docx"), native("名单.xlsx")});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(lines_of(outcome.out).at(3), work.file("合同 模板-李四.docx"));
    EXPECT_EQ(work.listing(),
              (std::vector<std::string>{"run.log", "合同 模板-李四.docx", "合同 模板.docx", "名单.xlsx"}));
}

// What Explorer shows of the driver: its icon, and its name, version and description in the
// details of the file, in Chinese and in English.
TEST(WindowsProgram, CarriesItsIconAndVersionInformation)
{
    const std::wstring program = testing::utf8_path(BATCH_RUN_EXE).wstring();
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path = (std::filesystem::path(self).parent_path() / program).wstring();
    EXPECT_GE(ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0), 1u);

    DWORD ignored = 0;
    std::vector<char> information(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(information.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(information.size()), information.data()));
    const auto value = [&](const wchar_t* key) {
        void* text = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(information.data(), key, &text, &length) || length == 0) {
            return std::wstring();
        }
        return std::wstring(static_cast<const wchar_t*>(text), length - 1);
    };
    for (const wchar_t* language : {L"080404b0", L"040904b0"}) {
        const std::wstring block = std::wstring(L"\\StringFileInfo\\") + language + L"\\";
        EXPECT_EQ(value((block + L"ProductName").c_str()), L"Excel-Quorvane");
        EXPECT_EQ(value((block + L"FileVersion").c_str()), L"1.0.0");
        EXPECT_NE(value((block + L"FileDescription").c_str()).find(L"Excel-Quorvane"), std::wstring::npos);
    }
    EXPECT_NE(value(L"\\StringFileInfo\\080404b0\\FileDescription").find(L"批量"), std::wstring::npos);
}

// Paths that begin with two separators are absolute as they stand: a network share, given with
// either separator (the file dialog gives "//"), a long path (\\?\) and a device path (\\.\). They
// keep their form, with "/" inside, and the outputs go beside the template there. Wine serves
// \\server\share from a folder of its prefix, so the test makes a share of its own.
TEST_F(BatchRunTool, NetworkLongAndDevicePathsKeepTheirForm)
{
    const char* wine_prefix = std::getenv("WINEPREFIX");
    if (wine_prefix == nullptr) {
        GTEST_SKIP() << "a share of its own needs Wine's prefix";
    }
    const std::filesystem::path share_folder =
        testing::utf8_path("Z:" + std::string(wine_prefix) + "/dosdevices/unc/qvserver/共享/财务");
    std::filesystem::create_directories(share_folder);
    testing::write_binary_file(share_folder / testing::utf8_path("模板.docx"),
                               testing::make_docx("<w:p><w:r><w:t>甲方：oo名称oo</w:t></w:r></w:p>"));
    testing::write_table(scratch.file("名单.xlsx"), "替换信息", testing::text_rows({{"oo名称oo"}, {"李四"}}));
    std::filesystem::copy_file(scratch.path() / testing::utf8_path("名单.xlsx"),
                               share_folder / testing::utf8_path("名单.xlsx"),
                               std::filesystem::copy_options::overwrite_existing);

    const ProcessOutcome shared = run({"\\\\qvserver\\共享\\财务\\模板.docx", "//qvserver/共享/财务/名单.xlsx"});
    EXPECT_EQ(shared.exit_code, 0) << shared.err;
    EXPECT_EQ(lines_of(shared.out),
              (std::vector<std::string>{"//qvserver/共享/财务/名单.xlsx", "//qvserver/共享/财务/模板.docx",
                                        "//qvserver/共享/财务/", "//qvserver/共享/财务/模板-李四.docx",
                                        "//****//正在第1行替换:oo名称oo----->李四"}));
    EXPECT_TRUE(std::filesystem::exists(share_folder / testing::utf8_path("模板-李四.docx")));

    write_inputs({{"oo名称oo"}, {"李四"}});
    const auto native = (work.path() / testing::utf8_path("x")).parent_path().make_preferred().u8string();
    const std::string folder(native.begin(), native.end());
    for (const std::string& form : {std::string("\\\\?\\"), std::string("\\\\.\\")}) {
        std::filesystem::remove(work.path() / testing::utf8_path("合同 模板-李四.docx"));
        const ProcessOutcome outcome = run({form + folder + "\\合同 模板.docx", form + folder + "\\名单.xlsx"});
        EXPECT_EQ(outcome.exit_code, 0) << form << outcome.err;
        std::string shown = form + folder + "\\合同 模板-李四.docx";
        std::replace(shown.begin(), shown.end(), '\\', '/');
        EXPECT_EQ(lines_of(outcome.out).at(3), shown);
        EXPECT_EQ(work.listing(), (std::vector<std::string>{"合同 模板-李四.docx", "合同 模板.docx", "名单.xlsx"}))
            << form;
    }
}
#endif

}  // namespace
}  // namespace quorvane
