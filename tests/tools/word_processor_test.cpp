// Opens produced documents in a real word processor, where one is installed: LibreOffice
// converts them to PDF and the PDF's text is compared. Skipped on machines without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "merge/batch_run.h"
#include "samples/sample_files.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::TempDir;

bool on_path(const std::string& program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The text of `document` as the word processor lays it out, with all white space removed.
std::string laid_out_text(const TempDir& dir, const std::string& document)
{
    const std::string pdf = document.substr(0, document.rfind('.')) + ".pdf";
    const std::string convert = "cd '" + dir.path().string() +
                                "' && timeout 120 soffice -env:UserInstallation=file://" + dir.path().string() +
                                "/profile --headless --norestore --convert-to pdf '" +
                                document + "' >/dev/null 2>&1";
    if (std::system(convert.c_str()) != 0 || !std::filesystem::exists(dir.path() / pdf)) {
        return {};
    }
    const std::string extract = "cd '" + dir.path().string() + "' && pdftotext -enc UTF-8 '" + pdf +
                                "' out.txt";
    if (std::system(extract.c_str()) != 0) {
        return {};
    }
    std::string text;
    for (const char c : testing::read_binary_file(dir.path() / "out.txt")) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            text += c;
        }
    }
    return text;
}

TEST(WordProcessor, OpensTheSampleTemplateAndAFilledInDocument)
{
    if (!on_path("soffice") || !on_path("pdftotext")) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    TempDir dir;
    write_sample_template(dir.file("示例word模板.docx"));
    write_sample_table(dir.file("示例excel替换信息表.xlsx"));
    run_batch(dir.file("示例word模板.docx"), dir.file("示例excel替换信息表.xlsx"),
              [](const std::string&) {}, [](const std::string&) {});

    const std::string sample = laid_out_text(dir, "示例word模板.docx");
    EXPECT_NE(sample.find("这里是姓名：oo名称oo"), std::string::npos) << sample;
    EXPECT_NE(sample.find("oo名称oo的工资情况"), std::string::npos) << sample;

    const std::string filled = laid_out_text(dir, "示例word模板-王五.docx");
    EXPECT_NE(filled.find("这里是姓名：王五"), std::string::npos) << filled;
    EXPECT_NE(filled.find("王五的工资情况"), std::string::npos) << filled;
    EXPECT_NE(filled.find("400"), std::string::npos) << filled;
    EXPECT_NE(filled.find("比如替换为其他，替换为那个2"), std::string::npos) << filled;
}

}  // namespace
}  // namespace quorvane
