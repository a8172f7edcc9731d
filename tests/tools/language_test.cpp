// The driver speaks the user's language: the same failures and wrong arguments, run under a
// Chinese locale and under an English one, give the same line in Chinese and in English with
// the same exit status. Under Windows the interface language stands in for the locale, so there
// QUORVANE_LANGUAGE chooses.
#include <gtest/gtest.h>

#include "support/batch_run_process.h"
#include "support/docx_fixture.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::ProcessOutcome;
using testing::TableRows;
using testing::TempDir;

// Runs the real driver as a child process, once in Chinese and once in English, and compares its
// exit status and its whole standard error with the expected line. Each LanguageCase describes a
// table to write, the arguments to pass and the line expected in each language. The fixture's
// run_in sets the language for the child, and its two folders keep the inputs apart from what
// running the process needs. After both runs of a case the work folder must hold just the template
// and the table. A second test reads the help from standard output.
struct LanguageCase {
    std::string what;
    std::string sheet;
    TableRows rows;
    // The template and the table as the driver is given them, relative to the work folder.
    std::vector<std::string> arguments;
    int exit_code;
    std::string chinese;
    std::string english;
};

class DriverLanguage : public ::testing::Test {
protected:
    // Runs the driver with the user's language Chinese or English, as a user's session sets it.
    ProcessOutcome run_in(bool chinese, const std::vector<std::string>& arguments)
    {
#ifdef _WIN32
        // Has to stay alive until run_process returns, since the child takes its environment from
        // this process.
        const testing::ScopedEnvironment language("QUORVANE_LANGUAGE", chinese ? "zh" : "en");
        return testing::run_process(BATCH_RUN_EXE, arguments, scratch);
#else
        // LC_ALL and LC_MESSAGES take precedence over LANG, so for Chinese they are unset, or a
        // value from the machine running the tests would win. For English, LC_ALL alone overrides
        // the other two.
        const std::string locale =
            chinese ? "export LANG=zh_CN.UTF-8; unset LC_ALL LC_MESSAGES;" : "export LC_ALL=C.UTF-8;";
        // QUORVANE_LANGUAGE is unset first, so that a value inherited from the session cannot
        // decide the language in place of the locale.
        return testing::run_process(BATCH_RUN_EXE, arguments, scratch, {{}, "unset QUORVANE_LANGUAGE; " + locale});
#endif
    }

    TempDir work;
    TempDir scratch;
};

TEST_F(DriverLanguage, FailuresAndWrongArgumentsAreSaidInTheUsersLanguage)
{
    // The template is written once and serves all the cases; the table at xlsx is written anew for
    // each case in the loop below.
    testing::write_binary_file(work.path() / testing::utf8_path("模板.docx"),
                               testing::make_docx("<w:p><w:r><w:t>甲方：oo名称oo</w:t></w:r></w:p>"));
    const std::string docx = work.file("模板.docx");
    const std::string xlsx = work.file("名单.xlsx");
    const std::string usage = "quorvane-batch [--log FILE] [--quiet] TEMPLATE.docx TABLE.xlsx";
    // Status 1 goes with failures found in the table or the converter, status 2 with wrong or
    // swapped arguments. Sheet names, column headings and paths stay as they are in both
    // languages; only the words around them change. The name 销售/北京 is refused because its slash
    // would make the output path point into another folder.
    std::vector<LanguageCase> cases = {
        {"missing sheet",
         "Sheet1",
         {{std::string("oo名称oo")}, {std::string("李四")}},
         {docx, xlsx},
         1,
         xlsx + "：没有名为“替换信息”的工作表",
         xlsx + ": no sheet named \"替换信息\""},
        {"missing name column",
         "替换信息",
         {{std::string("oo金额oo")}, {std::string("300")}},
         {docx, xlsx},
         1,
         xlsx + "：工作表“替换信息”中没有标题为“oo名称oo”的列",
         xlsx + ": sheet \"替换信息\" has no column headed \"oo名称oo\""},
        {"refused name",
         "替换信息",
         {{std::string("oo名称oo")}, {std::string("销售/北京")}},
         {docx, xlsx},
         1,
         work.file("模板-销售/北京.docx") + "：名称“销售/北京”不能用作模板所在文件夹中的文件名",
         work.file("模板-销售/北京.docx") +
             ": the name \"销售/北京\" cannot be part of a file name in the template's "
             "folder"},
        {"wrong arguments",
         "替换信息",
         {{std::string("oo名称oo")}},
         {docx},
         2,
         "quorvane-batch: 需要一个模板和一个表格；用法：" + usage,
         "quorvane-batch: a template and a table are needed; usage: " + usage},
        {"swapped",
         "替换信息",
         {{std::string("oo名称oo")}, {std::string("李四")}},
         {xlsx, docx},
         2,
         "quorvane-batch: 模板和表格放反了：" + xlsx + " 是 Excel 表格，" + docx +
             " 是 Word 文档；请先给模板，再给表格",
         "quorvane-batch: the template and the table are swapped: " + xlsx + " is a workbook and " + docx +
             " a document; give the template first"},
    };
#ifdef _WIN32
    const std::string install_chinese = "请从 LibreOffice 的下载页 libreoffice.org 安装它";
    const std::string install_english = "install LibreOffice from its download page, libreoffice.org";
#else
    const std::string install_chinese = "请用这条命令安装它：apt-get install libreoffice-writer-nogui";
    const std::string install_english = "install it with: apt-get install libreoffice-writer-nogui";
#endif
    // No file is ever created under this name, so the case gives the same result whether or not
    // LibreOffice is installed.
    const std::string nowhere = work.file("没有这个程序");
    cases.push_back({"no converter",
                     "替换信息",
                     {{std::string("oo名称oo")}, {std::string("李四")}},
                     {"--pdf", "--soffice", nowhere, docx, xlsx},
                     1,
                     "quorvane-batch: " + nowhere + "：这里没有生成 PDF 所需的 LibreOffice 程序；" + install_chinese +
                         "，或用 --soffice PATH 指明它",
                     "quorvane-batch: " + nowhere + ": no LibreOffice program there to make the PDFs; " +
                         install_english + ", or name it with --soffice PATH"});
    for (const LanguageCase& each : cases) {
        // Replaces the previous case's table at the same path. It is also written for the case
        // that passes only the template, which keeps the listing check below the same for each
        // case.
        testing::write_table(xlsx, each.sheet, each.rows);
        for (const bool chinese : {true, false}) {
            const ProcessOutcome outcome = run_in(chinese, each.arguments);
            EXPECT_EQ(outcome.exit_code, each.exit_code) << each.what;
            // Equality with a single newline added means that any further line on standard error,
            // such as a warning, fails the case too.
            EXPECT_EQ(outcome.err, (chinese ? each.chinese : each.english) + "\n") << each.what;
        }
        // Checked after both languages have run: a failed run may leave neither an output document
        // nor a temporary file beside the inputs.
        EXPECT_EQ(work.listing(), (std::vector<std::string>{"名单.xlsx", "模板.docx"})) << each.what;
    }
}

// Needs no template or table, as --help is answered without them. The help goes to standard output
// with status 0, unlike the failures above. Only its opening and the mention of QUORVANE_LANGUAGE
// are fixed here, so the rest of the text can change freely.
TEST_F(DriverLanguage, HelpIsInTheUsersLanguage)
{
    const ProcessOutcome chinese = run_in(true, {"--help"});
    EXPECT_EQ(chinese.exit_code, 0);
    EXPECT_TRUE(chinese.out.starts_with("用法：quorvane-batch ")) << chinese.out;
    EXPECT_NE(chinese.out.find("QUORVANE_LANGUAGE"), std::string::npos);
    const ProcessOutcome english = run_in(false, {"--help"});
    EXPECT_EQ(english.exit_code, 0);
    EXPECT_TRUE(english.out.starts_with("usage: quorvane-batch ")) << english.out;
    EXPECT_NE(english.out.find("QUORVANE_LANGUAGE"), std::string::npos);
}

}  // namespace
}  // namespace quorvane
