// The driver as users' machines treat it: stopped by a signal, started with standard output
// closed, run twice into one folder from containers of their own, given a log or a table that
// an output would replace, refused a thread. Every case ends with only whole documents in the
// folder, no temporary file, and at most one line on standard error. POSIX only: the cases
// need a shell's signals, limits and namespaces.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "formats/file_system.h"
#include "support/batch_run_process.h"
#include "support/docx_fixture.h"
#include "support/package_check.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"
#include "tools/clean_stop.h"

namespace quorvane {
namespace {

using testing::lines_of;
using testing::ProcessOutcome;
using testing::TempDir;

constexpr const char* kTemplate = "模板.docx";
constexpr const char* kTable = "名单.xlsx";

class NothingLeftBehind : public ::testing::Test {
protected:
    // A template of a few hundred paragraphs, so that each document takes a while to write,
    // and a table of `records` names 客户0001, 客户0002, ...
    void write_inputs(std::size_t records, const std::string& template_name = kTemplate,
                      const std::string& table_name = kTable)
    {
        std::string body;
        for (int paragraph = 0; paragraph < 300; ++paragraph) {
            body += testing::paragraph_xml(
                testing::run_xml("第" + std::to_string(paragraph) + "段：oo名称oo的工资为oo金额oo元。"));
        }
        testing::write_binary_file(testing::utf8_path(work.file(template_name)), testing::make_docx(body));
        std::vector<std::vector<std::string>> rows{{"oo名称oo", "oo金额oo"}};
        for (std::size_t record = 1; record <= records; ++record) {
            std::string number = std::to_string(record);
            number.insert(0, 4 - std::min<std::size_t>(4, number.size()), '0');
            rows.push_back({"客户" + number, std::to_string(record * 10)});
        }
        testing::write_table(work.file(table_name), "替换信息", testing::text_rows(rows));
    }

    ProcessOutcome run_script(const std::string& script, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all{"-c", script, "sh"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return testing::run_process("sh", all, scratch);
    }

    // The outputs in the folder; every one must be a whole package.
    std::vector<std::string> whole_outputs() const
    {
        std::vector<std::string> outputs;
        for (const std::string& name : work.listing()) {
            EXPECT_FALSE(is_temporary_name(name)) << name;
            if (name.starts_with("模板-")) {
                EXPECT_EQ(testing::package_problems(testing::read_binary_file(testing::utf8_path(work.file(name)))),
                          std::vector<std::string>{})
                    << name;
                outputs.push_back(name);
            }
        }
        return outputs;
    }

    TempDir work;
    TempDir scratch;
};

TEST(StoppedLine, SaysWhatWasWritten)
{
    EXPECT_EQ(tools::stopped_line(texts::StopCause::Interrupt, 3, 10),
              "quorvane-batch: stopped by Ctrl-C (SIGINT): 3 of 10 documents written, none half-written");
    EXPECT_EQ(tools::stopped_line(texts::StopCause::Terminate, 0, std::nullopt),
              "quorvane-batch: stopped by SIGTERM before the table was read: no document written");
}

// The signal comes once the first document is there, while the run writes the others; the
// process ends by the same signal after the save in hand.
TEST_F(NothingLeftBehind, ACatchableSignalStopsTheRunAfterTheSaveInHand)
{
    constexpr std::size_t kRecords = 3000;
    write_inputs(kRecords);
    struct Case {
        const char* signal;
        int exit_code;
        const char* named;
    };
    for (const Case& each : {Case{"INT", 130, "Ctrl-C (SIGINT)"}, Case{"TERM", 143, "SIGTERM"},
                             Case{"HUP", 129, "SIGHUP (the terminal was closed)"}}) {
        // A shell starts its background commands with SIGINT ignored; env gives it back.
        const ProcessOutcome outcome =
            run_script(std::string("env --default-signal=INT \"$1\" \"$2\" \"$3\" >/dev/null & pid=$!; n=0;"
                                   " until [ -e \"$4\" ] || [ $n -ge 2000 ]; do sleep 0.01; n=$((n + 1)); done;"
                                   " kill -") +
                           each.signal + " $pid; wait $pid 2>/dev/null",
                       {BATCH_RUN_EXE, work.file(kTemplate), work.file(kTable), work.file("模板-客户0001.docx")});

        EXPECT_EQ(outcome.exit_code, each.exit_code) << each.signal << outcome.err;
        std::smatch said;
        ASSERT_TRUE(std::regex_match(outcome.err, said,
                                     std::regex("quorvane-batch: stopped by (.*): ([0-9]+) of 3000 documents "
                                                "written, none half-written\n")))
            << outcome.err;
        EXPECT_EQ(said[1].str(), each.named);
        const std::vector<std::string> outputs = whole_outputs();
        EXPECT_EQ(std::to_string(outputs.size()), said[2].str());
        EXPECT_GE(outputs.size(), 1u);
        EXPECT_LT(outputs.size(), kRecords);
        for (const std::string& name : outputs) {
            std::filesystem::remove(testing::utf8_path(work.file(name)));
        }
    }
}

TEST_F(NothingLeftBehind, AClosedStandardOutputReachesNoFile)
{
    write_inputs(2);
    const ProcessOutcome with_log = run_script(
        "\"$@\" >&-", {BATCH_RUN_EXE, "--log", scratch.file("run.log"), work.file(kTemplate), work.file(kTable)});
    EXPECT_EQ(with_log.exit_code, 0) << with_log.err;
    EXPECT_EQ(testing::read_binary_file(scratch.path() / "run.log"),
              "#共需生成2个替换后的新文件,已替换完成1个，\n#------------------------------\n"
              "#共需生成2个替换后的新文件,已替换完成2个，\n#------------------------------\n");
    EXPECT_EQ(whole_outputs(), (std::vector<std::string>{"模板-客户0001.docx", "模板-客户0002.docx"}));

    const ProcessOutcome without_log =
        run_script("\"$@\" >&-", {BATCH_RUN_EXE, work.file(kTemplate), work.file(kTable)});
    EXPECT_EQ(without_log.exit_code, 0) << without_log.err;
    EXPECT_EQ(whole_outputs(), (std::vector<std::string>{"模板-客户0001.docx", "模板-客户0002.docx"}));
}

// An output is renamed over whatever has its name: a log or a table named like an output is
// refused before anything is written, and a log the run made for nothing is taken away again.
TEST_F(NothingLeftBehind, AnOutputThatWouldReplaceAnInputOrTheLogIsRefused)
{
    struct Case {
        const char* label;
        std::string table;
        std::string log;
        std::string earlier_log;
        std::string description;
        std::vector<std::string> listing;
    };
    const std::vector<Case> cases{
        {"a new log named like an output",
         kTable,
         "模板-客户0002.docx",
         "",
         work.file("模板-客户0002.docx") + ": the document of row 3 would replace the log " +
             work.file("模板-客户0002.docx") + "; nothing was written",
         {kTable, kTemplate}},
        {"an earlier log named like an output",
         kTable,
         "模板-客户0001.docx",
         "earlier lines\n",
         work.file("模板-客户0001.docx") + ": the document of row 2 would replace the log " +
             work.file("模板-客户0001.docx") + "; nothing was written",
         {kTable, kTemplate, "模板-客户0001.docx"}},
        {"a table named like an output",
         "模板-客户0002.docx",
         "",
         "",
         work.file("模板-客户0002.docx") + ": the document of row 3 would replace the table " +
             work.file("模板-客户0002.docx") + "; nothing was written",
         {kTemplate, "模板-客户0002.docx"}},
        {"a log reached through a link to the folder",
         kTable,
         "链接/模板-客户0001.docx",
         "earlier lines\n",
         work.file("模板-客户0001.docx") + ": the document of row 2 would replace the log " +
             scratch.file("链接/模板-客户0001.docx") + "; nothing was written",
         {kTable, kTemplate, "模板-客户0001.docx"}},
    };
    std::filesystem::create_directory_symlink(work.path(), scratch.path() / testing::utf8_path("链接"));
    for (const Case& each : cases) {
        for (const std::string& name : work.listing()) {
            std::filesystem::remove(testing::utf8_path(work.file(name)));
        }
        write_inputs(2, kTemplate, each.table);
        const std::string log = each.log.starts_with("链接") ? scratch.file(each.log) : work.file(each.log);
        if (!each.earlier_log.empty()) {
            testing::write_binary_file(testing::utf8_path(log), each.earlier_log);
        }
        const std::string table_bytes = testing::read_binary_file(testing::utf8_path(work.file(each.table)));
        std::vector<std::string> arguments;
        if (!each.log.empty()) {
            arguments = {"--log", log};
        }
        arguments.push_back(work.file(kTemplate));
        arguments.push_back(work.file(each.table));

        const ProcessOutcome outcome = testing::run_process(BATCH_RUN_EXE, arguments, scratch);

        EXPECT_EQ(outcome.exit_code, 1) << each.label;
        EXPECT_EQ(outcome.err, each.description + "\n") << each.label;
        EXPECT_EQ(lines_of(outcome.out).size(), 2u) << each.label;
        std::vector<std::string> listing = each.listing;
        std::sort(listing.begin(), listing.end());
        EXPECT_EQ(work.listing(), listing) << each.label;
        EXPECT_EQ(testing::read_binary_file(testing::utf8_path(work.file(each.table))), table_bytes) << each.label;
        if (!each.earlier_log.empty()) {
            EXPECT_EQ(testing::read_binary_file(testing::utf8_path(log)), each.earlier_log) << each.label;
        }
    }
}

// Containers of their own, where both runs may have process id 1, write into one folder, as
// machines do into a network share: neither disturbs the other, and what a dead run left
// never makes a later run fail.
TEST_F(NothingLeftBehind, RunsInPidNamespacesOfTheirOwnShareAFolder)
{
    if (geteuid() != 0 || std::system("unshare --pid --fork true 2>/dev/null") != 0) {
        GTEST_SKIP() << "PID namespaces need root";
    }
    constexpr std::size_t kRecords = 1500;
    write_inputs(kRecords);
    std::filesystem::copy_file(testing::utf8_path(work.file(kTemplate)), testing::utf8_path(work.file("模板B.docx")));
    const ProcessOutcome both =
        run_script("unshare --pid --fork \"$1\" \"$2\" \"$4\" >/dev/null & a=$!;"
                   " unshare --pid --fork \"$1\" \"$3\" \"$4\" >/dev/null; b=$?; wait $a; echo \"$? $b\"",
                   {BATCH_RUN_EXE, work.file(kTemplate), work.file("模板B.docx"), work.file(kTable)});
    EXPECT_EQ(both.out, "0 0\n") << both.err;
    EXPECT_EQ(both.err, "");
    EXPECT_EQ(whole_outputs().size(), kRecords);
    std::size_t second_outputs = 0;
    for (const std::string& name : work.listing()) {
        second_outputs += name.starts_with("模板B-") ? 1 : 0;
    }
    EXPECT_EQ(second_outputs, kRecords);

    // What a killed run of process id 1 left: one just now, one long ago.
    for (const char* name : {".~qv1-0", ".~qv1-1"}) {
        testing::write_binary_file(testing::utf8_path(work.file(name)), "left over");
    }
    std::filesystem::last_write_time(testing::utf8_path(work.file(".~qv1-1")),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const ProcessOutcome later =
        run_script("unshare --pid --fork \"$@\" >/dev/null", {BATCH_RUN_EXE, work.file(kTemplate), work.file(kTable)});
    EXPECT_EQ(later.exit_code, 0) << later.err;
    EXPECT_TRUE(std::filesystem::exists(testing::utf8_path(work.file(".~qv1-0"))));
    EXPECT_FALSE(std::filesystem::exists(testing::utf8_path(work.file(".~qv1-1"))));
}

// A user allowed a single process: the driver cannot have its threads, and says so.
TEST_F(NothingLeftBehind, ARefusedThreadIsNamed)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "the process limit holds only for a user without other processes, taken by root";
    }
    write_inputs(2);
    const ProcessOutcome outcome = run_script(
        "exec setpriv --reuid=65534 --regid=65534 --clear-groups bash -c 'ulimit -u 1; exec \"$@\"' bash \"$@\"",
        {BATCH_RUN_EXE, work.file(kTemplate), work.file(kTable)});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "cannot start the thread that watches for Ctrl-C: Resource temporarily unavailable\n");
    EXPECT_EQ(work.listing(), (std::vector<std::string>{kTable, kTemplate}));
}

}  // namespace
}  // namespace quorvane

#endif
