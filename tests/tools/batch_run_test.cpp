// Drives the real batch_run executable on fixtures built here.
#include <gtest/gtest.h>

#include "support/batch_run_process.h"
#include "support/docx_fixture.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::lines_of;
using testing::ProcessOutcome;
using testing::TempDir;

class BatchRunTool : public ::testing::Test {
protected:
    ProcessOutcome run(const std::vector<std::string>& arguments)
    {
        return testing::run_process(BATCH_RUN_EXE, arguments, scratch);
    }

    void write_inputs(const std::vector<std::vector<std::string>>& rows)
    {
        testing::write_binary_file(
            work.path() / "合同 模板.docx",
            testing::make_docx("<w:p><w:r><w:t>甲方：oo名称oo</w:t></w:r></w:p>"));
        testing::write_table(work.file("名单.xlsx"), "替换信息", testing::text_rows(rows));
    }

    std::string log_text() const
    {
        return std::filesystem::exists(scratch.path() / "run.log")
                   ? testing::read_binary_file(scratch.path() / "run.log")
                   : std::string();
    }

    TempDir work;
    TempDir scratch;
};

TEST_F(BatchRunTool, WrongArgumentsPrintUsage)
{
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"a.docx", "b.xlsx"}, {"--log", "x.log", "a.docx"}, {"--lag", "x", "a", "b"}}) {
        const ProcessOutcome outcome = run(arguments);
        EXPECT_EQ(outcome.exit_code, 2);
        EXPECT_NE(outcome.err.find("usage: batch_run --log LOGFILE TEMPLATE.docx TABLE.xlsx"),
                  std::string::npos);
    }
}

TEST_F(BatchRunTool, RunWritesOutputsDiagnosticsAndAppendsTheLog)
{
    write_inputs({{"oo名称oo"}, {"李四"}, {"王五"}});
    const std::vector<std::string> arguments{"--log", scratch.file("run.log"),
                                             work.file("合同 模板.docx"), work.file("名单.xlsx")};

    const ProcessOutcome outcome = run(arguments);

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(lines_of(outcome.out),
              (std::vector<std::string>{
                  work.file("名单.xlsx"), work.file("合同 模板.docx"),
                  work.path().string() + "/", work.file("合同 模板-李四.docx"),
                  "//****//正在第1行替换:oo名称oo----->李四", work.path().string() + "/",
                  work.file("合同 模板-王五.docx"), "//****//正在第1行替换:oo名称oo----->王五"}));
    const std::string one_run =
        "#共需生成2个替换后的新文件,已替换完成1个，\n#------------------------------\n"
        "#共需生成2个替换后的新文件,已替换完成2个，\n#------------------------------\n";
    EXPECT_EQ(log_text(), one_run);
    EXPECT_EQ(work.listing(), (std::vector<std::string>{"合同 模板-李四.docx", "合同 模板-王五.docx",
                                                        "合同 模板.docx", "名单.xlsx"}));

    ASSERT_EQ(run(arguments).exit_code, 0);
    EXPECT_EQ(log_text(), one_run + one_run);
}

TEST_F(BatchRunTool, FailureExitsWithOneAndDescribesItOnStandardError)
{
    write_inputs({{"oo名称oo"}, {"李四"}, {"销售\\北京"}});
    const ProcessOutcome outcome = run({"--log", scratch.file("run.log"),
                                        work.file("合同 模板.docx"), work.file("名单.xlsx")});

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("销售\\北京"), std::string::npos) << outcome.err;
    EXPECT_EQ(lines_of(log_text()).size(), 2u);
    EXPECT_EQ(work.listing(), (std::vector<std::string>{"合同 模板-李四.docx", "合同 模板.docx",
                                                        "名单.xlsx"}));

    const ProcessOutcome missing = run({"--log", scratch.file("other.log"),
                                        work.file("合同 模板.docx"), "请选择 Excel 文件路径"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("请选择 Excel 文件路径"), std::string::npos) << missing.err;
    EXPECT_EQ(lines_of(missing.out).size(), 2u);
    EXPECT_EQ(testing::read_binary_file(scratch.path() / "other.log"), "");
}

}  // namespace
}  // namespace quorvane
