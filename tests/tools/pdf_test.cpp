// quorvane-batch --pdf and --pdf-only, end to end through the driver: real LibreOffice where it
// is installed (required under CI=true on Linux), and stand-in converters that hang or write
// nothing, as LibreOffice sometimes does. Every case ends with no converter process running,
// no temporary folder or profile left in TMPDIR and no temporary file beside the outputs.
// POSIX only: the stand-ins are shell scripts and the cases look for processes by name.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "formats/file_system.h"
#include "support/batch_run_process.h"
#include "support/docx_fixture.h"
#include "support/installed_programs.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"
#include "tools/pdf/converter_pool.h"

namespace quorvane {
namespace {

using testing::lines_of;
using testing::ProcessOutcome;
using testing::TempDir;

constexpr const char* kTemplate = "模板.docx";
constexpr const char* kTable = "名单.xlsx";

TEST(ConverterCount, OnePerCoreAsMemoryAllows)
{
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    struct Case {
        std::size_t cores;
        std::uint64_t memory;
        std::size_t count;
    };
    for (const Case& each : {Case{8, 64 * kGiB, 8}, Case{2, 16 * kGiB, 2}, Case{16, 2 * kGiB, 3}, Case{4, kGiB / 2, 1},
                             Case{1, 0, 1}, Case{0, 64 * kGiB, 1}}) {
        EXPECT_EQ(tools::converter_count(each.cores, each.memory), each.count)
            << each.cores << " cores, " << each.memory << " bytes";
    }
}

class PdfRun : public ::testing::Test {
protected:
    PdfRun() : temporary_("TMPDIR", temporary.folder()) {}

    // A table of `records` names 客户0001, 客户0002, ... with their amounts 10, 20, ...; with
    // `first_name_again` one more row names 客户0001 again, with the next amount.
    void write_inputs(std::size_t records, bool first_name_again = false)
    {
        testing::write_binary_file(
            testing::utf8_path(work.file(kTemplate)),
            testing::make_docx(testing::paragraph_xml(testing::run_xml("oo名称oo的工资为oo金额oo元。"))));
        std::vector<std::vector<std::string>> rows{{"oo名称oo", "oo金额oo"}};
        for (std::size_t record = 1; record <= records; ++record) {
            rows.push_back({name_of(record), std::to_string(record * 10)});
        }
        if (first_name_again) {
            rows.push_back({name_of(1), std::to_string((records + 1) * 10)});
        }
        testing::write_table(work.file(kTable), "替换信息", testing::text_rows(rows));
    }

    static std::string name_of(std::size_t record) { return "客户000" + std::to_string(record); }

    ProcessOutcome run(std::vector<std::string> options)
    {
        options.push_back(work.file(kTemplate));
        options.push_back(work.file(kTable));
        return testing::run_process(BATCH_RUN_EXE, options, scratch);
    }

    // A converter that runs `body`; it leaves a file named "started" beside itself first. Its
    // folder's name is unique to this test, so that its processes can be looked for.
    std::string stand_in(const std::string& body)
    {
        const std::string folder = scratch.file("fake-office-" + scratch.path().filename().string());
        make_folder(folder);
        const std::string program = folder + "/soffice";
        testing::write_binary_file(program, "#!/bin/sh\ntouch \"${0%/*}/started\"\n" + body + "\n");
        std::filesystem::permissions(testing::utf8_path(program), std::filesystem::perms::owner_all);
        return program;
    }

    // Whether a process of a stand-in made by stand_in() is running. The pattern's brackets
    // keep it from matching the shell that runs pgrep.
    bool stand_in_running() const
    {
        const std::string pattern = "[f]ake-office-" + scratch.path().filename().string();
        return std::system(("pgrep -f '" + pattern + "' >/dev/null").c_str()) == 0;
    }

    // Nothing of the run's own in the temporary folder, and no temporary file in the work folder.
    void expect_nothing_left(const std::vector<std::string>& outputs)
    {
        EXPECT_EQ(temporary.listing(), std::vector<std::string>{});
        std::vector<std::string> expected{kTemplate, kTable};
        expected.insert(expected.end(), outputs.begin(), outputs.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(work.listing(), expected);
    }

    TempDir work;
    TempDir scratch;
    TempDir temporary;

private:
    testing::ScopedEnvironment temporary_;
};

TEST_F(PdfRun, EveryRecordGetsAPdfHoldingItsValues)
{
    if (!testing::on_path("soffice") || !testing::on_path("pdftotext")) {
        if (testing::word_processor_required()) {
            FAIL() << "LibreOffice (soffice) and pdftotext must be installed under CI";
        }
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    // The last record has the first one's name: its PDF, as its document, replaces the first's,
    // though two converters work on them at once.
    write_inputs(3, true);
    const std::size_t amounts[] = {40, 20, 30};
    struct Case {
        const char* option;
        bool documents_stay;
    };
    for (const Case& each : {Case{"--pdf", true}, Case{"--pdf-only", false}}) {
        const ProcessOutcome outcome = run({each.option, "--quiet"});
        ASSERT_EQ(outcome.exit_code, 0) << each.option << outcome.err;
        EXPECT_EQ(outcome.err, "");
        std::multiset<std::string> pdf_lines;
        for (const std::string& line : lines_of(outcome.out)) {
            if (line.ends_with(".pdf")) {
                pdf_lines.insert(line);
            }
        }
        // One line per record, in whatever order the converters finish.
        std::multiset<std::string> expected_lines{work.file("模板-" + name_of(1) + ".pdf")};
        std::vector<std::string> outputs;
        for (std::size_t record = 1; record <= 3; ++record) {
            const std::string pdf = "模板-" + name_of(record) + ".pdf";
            expected_lines.insert(work.file(pdf));
            outputs.push_back(pdf);
            if (each.documents_stay) {
                outputs.push_back("模板-" + name_of(record) + ".docx");
            }
            ASSERT_EQ(
                std::system(("pdftotext -enc UTF-8 '" + work.file(pdf) + "' '" + scratch.file("text") + "'").c_str()),
                0)
                << pdf;
            // pdftotext sets Latin text apart from Chinese with spaces.
            std::string text;
            for (const char c : testing::read_binary_file(scratch.file("text"))) {
                if (!std::isspace(static_cast<unsigned char>(c))) {
                    text += c;
                }
            }
            EXPECT_NE(text.find(name_of(record) + "的工资为" + std::to_string(amounts[record - 1]) + "元。"),
                      std::string::npos)
                << each.option << " " << pdf << ": " << text;
        }
        EXPECT_EQ(pdf_lines, expected_lines) << each.option;
        expect_nothing_left(outputs);
        for (const std::string& output : outputs) {
            std::filesystem::remove(testing::utf8_path(work.file(output)));
        }
    }
}

TEST_F(PdfRun, WithoutAConverterNothingIsWritten)
{
    write_inputs(2);
    const ProcessOutcome outcome = run({"--pdf", "--soffice", "/nonexistent"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err,
              "quorvane-batch: /nonexistent: no LibreOffice program there to make the PDFs; install it "
              "with: apt-get install libreoffice-writer-nogui, or name it with --soffice PATH\n");
    EXPECT_EQ(outcome.out, "");
    expect_nothing_left({});
}

// A log named as a record's PDF is not replaced by it: the run ends at that record.
TEST_F(PdfRun, APdfThatWouldReplaceTheLogIsRefused)
{
    write_inputs(2);
    testing::write_binary_file(work.file("模板-客户0002.pdf"), "#an earlier run's log\n");
    const ProcessOutcome outcome =
        run({"--pdf", "--soffice", stand_in("exit 0"), "--log", work.file("模板-客户0002.pdf")});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err,
              work.file("模板-客户0002.pdf") + ": the PDF of row 3 would replace the log " +
                  work.file("模板-客户0002.pdf") + "\n");
    EXPECT_EQ(testing::read_binary_file(work.file("模板-客户0002.pdf")),
              "#an earlier run's log\n#共需生成2个替换后的新文件,已替换完成1个，\n#------------------------------\n");
    EXPECT_FALSE(stand_in_running());
    expect_nothing_left({"模板-客户0001.docx", "模板-客户0002.docx", "模板-客户0002.pdf"});
}

// Writes into the --outdir folder, under the name LibreOffice gives it, the start of a PDF.
constexpr const char* kCutShortPdfs =
    "out=; before=; for a; do [ \"$before\" = --outdir ] && out=$a; before=$a; done\n"
    "for a; do case $a in *.docx) n=${a##*/}; printf '%%PDF-1.7\\n' > \"$out/${n%.docx}.pdf\";; esac; done\n"
    "exit 0";

// The converter fails the first record's document in its batch and again alone; the run ends
// naming the record, and the other converter is ended with it.
TEST_F(PdfRun, AConverterThatFailsTwiceEndsTheRun)
{
    write_inputs(2);
    struct Case {
        const char* name;
        const char* body;
        const char* option;
        const char* cause;
        std::vector<std::string> outputs;
    };
    const std::vector<std::string> documents{"模板-客户0001.docx", "模板-客户0002.docx"};
    for (const Case& each :
         {Case{"hangs", "while :; do sleep 0.1; done", "--pdf",
               "LibreOffice did not finish within 1 s and was ended without writing its PDF", documents},
          Case{"writes no PDF", "exit 0", "--pdf-only", "LibreOffice exited without writing its PDF", {}},
          Case{"writes a PDF cut short", kCutShortPdfs, "--pdf",
               "LibreOffice exited, and the PDF it wrote does not end with %%EOF: it was cut short", documents}}) {
        const ProcessOutcome outcome = run({each.option, "--soffice", stand_in(each.body), "--pdf-timeout", "1"});
        EXPECT_EQ(outcome.exit_code, 1) << each.name;
        std::smatch said;
        ASSERT_TRUE(std::regex_match(outcome.err, said,
                                     std::regex(".*/模板-客户000([12])\\.pdf: the PDF of row ([23]) could not be "
                                                "made, twice: (.*)\n")))
            << each.name << ": " << outcome.err;
        EXPECT_EQ(std::stoi(said[2].str()), std::stoi(said[1].str()) + 1) << outcome.err;
        EXPECT_EQ(said[3].str(), each.cause) << each.name;
        EXPECT_FALSE(stand_in_running()) << each.name;
        expect_nothing_left(each.outputs);
        for (const std::string& output : each.outputs) {
            std::filesystem::remove(testing::utf8_path(work.file(output)));
        }
    }
}

// Ctrl-C while the converters work: the driver ends by the signal, with them and their folders.
TEST_F(PdfRun, CtrlCEndsEveryConverter)
{
    write_inputs(3);
    const std::string converter = stand_in("while :; do sleep 0.1; done");
    const std::string started = converter.substr(0, converter.rfind('/')) + "/started";
    // A shell starts its background commands with SIGINT ignored; env gives it back.
    const ProcessOutcome outcome = testing::run_process(
        "sh",
        {"-c",
         "env --default-signal=INT \"$@\" >/dev/null & pid=$!; n=0;"
         " until { [ -e \"$STARTED\" ] && [ -e \"$LAST\" ]; } || [ $n -ge 2000 ]; do sleep 0.01; n=$((n + 1)); done;"
         " kill -INT $pid; wait $pid 2>/dev/null",
         "sh", BATCH_RUN_EXE, "--pdf", "--soffice", converter, work.file(kTemplate), work.file(kTable)},
        scratch,
        {{}, "STARTED='" + started + "' LAST='" + work.file("模板-客户0003.docx") + "'; export STARTED LAST;"});
    EXPECT_EQ(outcome.exit_code, 130) << outcome.err;
    EXPECT_TRUE(std::regex_match(outcome.err,
                                 std::regex("quorvane-batch: stopped by Ctrl-C \\(SIGINT\\): [0-9]+ of 6 "
                                            "documents written, none half-written\n")))
        << outcome.err;
    EXPECT_FALSE(stand_in_running());
    expect_nothing_left({"模板-客户0001.docx", "模板-客户0002.docx", "模板-客户0003.docx"});
}

}  // namespace
}  // namespace quorvane

#endif
