// The driver's command line and its progress bar's line, without running anything.
#include "tools/command_options.h"
#include "tools/progress_bar.h"

#include <gtest/gtest.h>

#include "support/spoken_language.h"

namespace quorvane::tools {
namespace {

// Passes argument lists to parse_command_line and checks which alternative of the CommandLine
// variant comes back, then the fields that alternative holds. Valid input yields the options of a
// run, a check or a mend, or a request for help or the version; anything else yields a UsageError
// with its text. Three of the tests loop over a table of cases, so a new rule usually needs just
// one more row. The last test compares whole lines from progress_text, first in English and then
// in Chinese.
TEST(CommandLine, RunOptionsInAnyOrder)
{
    struct Case {
        std::vector<std::string> arguments;
        RunOptions expected;
    };
    // The fourth row shows that "--" ends the options, so "-t.docx" and "--x.xlsx" after it are
    // taken as paths. The fifth shows that a lone "-" is a path and not an unknown option.
    for (const Case& each : std::vector<Case>{
             {{"t.docx", "x.xlsx"}, {"t.docx", "x.xlsx", std::nullopt, false}},
             {{"--log", "r.log", "t.docx", "x.xlsx"}, {"t.docx", "x.xlsx", "r.log", false}},
             {{"t.docx", "--quiet", "x.xlsx", "--log", "r.log"}, {"t.docx", "x.xlsx", "r.log", true}},
             {{"-q", "--", "-t.docx", "--x.xlsx"}, {"-t.docx", "--x.xlsx", std::nullopt, true}},
             {{"-", "x.xlsx"}, {"-", "x.xlsx", std::nullopt, false}},
         }) {
        const CommandLine command = parse_command_line(each.arguments);
        // ASSERT ends the test here, because std::get on another alternative would throw
        // std::bad_variant_access. The front() in the failure message needs a non-empty argument
        // list, which holds for each row above.
        ASSERT_TRUE(std::holds_alternative<RunOptions>(command)) << each.arguments.front();
        const auto& options = std::get<RunOptions>(command);
        EXPECT_EQ(options.template_path, each.expected.template_path);
        EXPECT_EQ(options.table_path, each.expected.table_path);
        EXPECT_EQ(options.log_path, each.expected.log_path);
        EXPECT_EQ(options.quiet, each.expected.quiet);
    }
}

// Help is given although the table is missing from the first list, so the count of paths must not
// be judged before --help is seen. In the last list --version also wins over an unknown option
// that comes after it.
TEST(CommandLine, HelpAndVersionWinOverEverythingBeforeThem)
{
    EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse_command_line({"t.docx", "--help"})));
    EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse_command_line({"-h"})));
    EXPECT_TRUE(std::holds_alternative<ShowVersion>(parse_command_line({"--version", "--bogus"})));
}

TEST(CommandLine, CheckAndMendTakeTheirOwnOptions)
{
    // --json stands before --check here, so whether the two go together can only be decided once
    // the later arguments have been read. The mode may also stand between the two paths.
    const CommandLine check = parse_command_line({"--json", "t.docx", "--check", "x.xlsx"});
    ASSERT_TRUE(std::holds_alternative<CheckOptions>(check));
    EXPECT_EQ(std::get<CheckOptions>(check).template_path, "t.docx");
    EXPECT_EQ(std::get<CheckOptions>(check).table_path, "x.xlsx");
    EXPECT_TRUE(std::get<CheckOptions>(check).json);

    const CommandLine mend = parse_command_line({"--mend", "t.docx", "x.xlsx", "--output", "m.docx"});
    ASSERT_TRUE(std::holds_alternative<MendOptions>(mend));
    EXPECT_EQ(std::get<MendOptions>(mend).template_path, "t.docx");
    EXPECT_EQ(std::get<MendOptions>(mend).output_path, std::optional<std::string>("m.docx"));
    // Without --output the path stays empty instead of being filled with a default name. There is
    // no ASSERT before this std::get; a wrong alternative would fail the test by its exception.
    EXPECT_EQ(std::get<MendOptions>(parse_command_line({"--mend", "t.docx", "x.xlsx"})).output_path, std::nullopt);
}

// --pdf and --pdf-only set separate flags, and --pdf-only leaves pdf false, so code that asks
// whether PDFs are wanted has to look at both. With no --pdf-timeout the count is 30.
TEST(CommandLine, PdfOptionsGoWithARun)
{
    struct Case {
        std::vector<std::string> arguments;
        bool pdf;
        bool pdf_only;
        std::optional<std::string> converter;
        long timeout;
    };
    for (const Case& each : std::vector<Case>{
             {{"t.docx", "x.xlsx"}, false, false, std::nullopt, 30},
             {{"--pdf", "t.docx", "x.xlsx"}, true, false, std::nullopt, 30},
             {{"t.docx", "--pdf-only", "x.xlsx"}, false, true, std::nullopt, 30},
             {{"--pdf", "--soffice", "/opt/lo/soffice", "--pdf-timeout", "3", "t.docx", "x.xlsx"},
              true,
              false,
              "/opt/lo/soffice",
              3},
         }) {
        const CommandLine command = parse_command_line(each.arguments);
        ASSERT_TRUE(std::holds_alternative<RunOptions>(command));
        const RunOptions& options = std::get<RunOptions>(command);
        EXPECT_EQ(options.pdf, each.pdf);
        EXPECT_EQ(options.pdf_only, each.pdf_only);
        EXPECT_EQ(options.converter, each.converter);
        EXPECT_EQ(options.pdf_timeout.count(), each.timeout);
        // In the last row "/opt/lo/soffice" and "3" come before the template, so this fails if an
        // option's value is left behind and taken as a path.
        EXPECT_EQ(options.template_path, "t.docx");
    }
}

TEST(CommandLine, WrongArgumentsSayWhat)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Each row breaks one rule, and the message must match to the letter. An option that lacks its
    // value is tried at the end of the list, where nothing follows it. For --pdf-timeout, "0"
    // falls below the range and "5s" has a trailing letter; both are quoted back as typed.
    for (const Case& each : std::vector<Case>{
             {{}, "a template and a table are needed"},
             {{"t.docx"}, "a template and a table are needed"},
             {{"t.docx", "x.xlsx", "y.xlsx"}, "only a template and a table are taken"},
             {{"t.docx", "x.xlsx", "--log"}, "--log needs a file"},
             {{"--quite", "t.docx", "x.xlsx"}, "unknown option --quite"},
             {{"--check", "--mend", "t.docx", "x.xlsx"}, "--check and --mend are taken one at a time"},
             {{"--json", "t.docx", "x.xlsx"}, "--json goes with --check"},
             {{"--output", "o.docx", "t.docx", "x.xlsx"}, "--output goes with --mend"},
             {{"--mend", "t.docx", "x.xlsx", "--output"}, "--output needs a file"},
             {{"--check", "--quiet", "t.docx", "x.xlsx"},
              "--log and --quiet go with a run, not with --check or --mend"},
             {{"--pdf", "--pdf-only", "t.docx", "x.xlsx"}, "--pdf and --pdf-only are taken one at a time"},
             {{"--check", "--pdf", "t.docx", "x.xlsx"},
              "--pdf and --pdf-only go with a run, not with --check or --mend"},
             {{"--soffice", "/s", "t.docx", "x.xlsx"}, "--soffice and --pdf-timeout go with --pdf or --pdf-only"},
             {{"--pdf-timeout", "5", "t.docx", "x.xlsx"}, "--soffice and --pdf-timeout go with --pdf or --pdf-only"},
             {{"--pdf", "t.docx", "x.xlsx", "--soffice"}, "--soffice needs the LibreOffice program"},
             {{"--pdf", "t.docx", "x.xlsx", "--pdf-timeout"}, "--pdf-timeout needs a number of seconds"},
             {{"--pdf", "--pdf-timeout", "0", "t.docx", "x.xlsx"},
              "--pdf-timeout takes whole seconds from 1 to 86400, not 0"},
             {{"--pdf", "--pdf-timeout", "5s", "t.docx", "x.xlsx"},
              "--pdf-timeout takes whole seconds from 1 to 86400, not 5s"},
         }) {
        const CommandLine command = parse_command_line(each.arguments);
        // The message labels a failure here, not the first argument, because the first row's list
        // is empty and front() on it would be undefined.
        ASSERT_TRUE(std::holds_alternative<UsageError>(command)) << each.message;
        EXPECT_EQ(std::get<UsageError>(command).message, each.message);
    }
}

TEST(ProgressText, ShowsTheShareDoneTheRateAndTheTimeLeft)
{
    using std::chrono::duration;
    // With nothing done and no time passed there is no rate to divide by, so the line ends after
    // the count.
    EXPECT_EQ(progress_text(0, 10, duration<double>(0)), "[------------------------------] 0/10");
    // One of three fills 10 of the 30 cells. One document in 0.5 s is 2 a second, so the 2 that
    // remain take 1 s.
    EXPECT_EQ(progress_text(1, 3, duration<double>(0.5)), "[##########--------------------] 1/3  2 docs/s  0:01 left");
    // The share is rounded down to whole cells: 500 / 10000 of 30 is 1.5, shown as one. The 9500
    // left at 250 a second take 38 s.
    EXPECT_EQ(progress_text(500, 10000, duration<double>(2)),
              "[#-----------------------------] 500/10000  250 docs/s  0:38 left");
    // Hours appear once they are needed: 99990 documents at 10 a second take 9999 s, which is
    // 2:46:39. The bar stays empty, as the share is far below one cell.
    EXPECT_EQ(progress_text(10, 100000, duration<double>(1)),
              "[------------------------------] 10/100000  10 docs/s  2:46:39 left");
    EXPECT_EQ(progress_text(7, 7, duration<double>(7)), "[##############################] 7/7  1 docs/s  0:00 left");
    // Declared after the English expectations so that they are not affected by it. The numbers
    // repeat the 1/3 case, so only the wording may differ.
    const testing::SpokenLanguage chinese(texts::Language::Chinese);
    EXPECT_EQ(progress_text(1, 3, duration<double>(0.5)), "[##########--------------------] 1/3  每秒 2 份  还剩 0:01");
}

}  // namespace
}  // namespace quorvane::tools
