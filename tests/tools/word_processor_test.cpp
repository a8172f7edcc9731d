// Opens produced documents in a real word processor: LibreOffice converts them all to PDF in
// one go and the text of each PDF is compared. Skipped where LibreOffice or pdftotext is
// missing, except under CI=true on Linux, where that is a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "merge/batch_run.h"
#include "samples/sample_files.h"
#include "support/batch_run_process.h"
#include "support/docx_fixture.h"
#include "support/installed_programs.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::on_path;
using testing::TempDir;
using testing::word_processor_required;

enum class Extract { WithoutWhiteSpace, AsLaidOut };

// The text of each document as the word processor lays it out, with all white space removed
// or as it stands on the pages, line by line and column by column; empty for a document it
// could not open.
std::map<std::string, std::string> laid_out_texts(const TempDir& dir, const std::vector<std::string>& documents,
                                                  Extract extract_as = Extract::WithoutWhiteSpace)
{
    const std::string folder = "'" + dir.path().string() + "'";
    std::string convert = "cd " + folder + " && timeout 300 soffice -env:UserInstallation=file://" +
        dir.path().string() + "/profile --headless --norestore --convert-to pdf --outdir pdf";
    for (const std::string& document : documents) {
        convert += " '" + document + "'";
    }
    EXPECT_EQ(std::system((convert + " >/dev/null 2>&1").c_str()), 0) << convert;

    std::map<std::string, std::string> texts;
    for (const std::string& document : documents) {
        const std::string pdf = "pdf/" + document.substr(0, document.rfind('.')) + ".pdf";
        const std::string extract = "cd " + folder + " && pdftotext -enc UTF-8 " +
            (extract_as == Extract::AsLaidOut ? "-layout '" : "'") + pdf + "' out.txt 2>/dev/null";
        if (!std::filesystem::exists(dir.path() / pdf) || std::system(extract.c_str()) != 0) {
            texts[document];
            continue;
        }
        std::string& text = texts[document];
        for (const char c : testing::read_binary_file(dir.path() / "out.txt")) {
            if (extract_as == Extract::AsLaidOut || !std::isspace(static_cast<unsigned char>(c))) {
                text += c;
            }
        }
    }
    return texts;
}

// Tables, a hyperlink, tabs and a line break around markers.
std::string varied_body()
{
    using namespace testing;
    return paragraph_xml(run_xml("编号：oo编号oo")) +
        table_xml({{paragraph_xml(run_xml("姓名")), paragraph_xml(run_xml("oo名称oo"))},
                   {paragraph_xml(run_xml("金额")), paragraph_xml(run_xml("oo金额oo元"))}}) +
        paragraph_xml(R"(<w:hyperlink r:id="rId2">)" + run_xml("主页oo名称oo") + "</w:hyperlink>") +
        paragraph_xml("<w:r><w:t>甲oo名称oo</w:t><w:tab/><w:t>乙oo金额oo</w:t><w:br/>"
                      "<w:t>丙oo编号oo</w:t></w:r>");
}

// The same package with its main part laid out on indented lines, as some tools save it.
std::string pretty_printed(const std::string& body)
{
    testing::PackageParts parts = testing::docx_parts(body);
    for (auto& [name, content] : parts) {
        if (name != "word/document.xml") {
            continue;
        }
        std::string indented;
        for (std::size_t at = 0; at < content.size(); ++at) {
            indented += content[at];
            if (content[at] == '>' && at + 1 < content.size() && content[at + 1] == '<') {
                indented += "\n    ";
            }
        }
        content = indented;
    }
    return testing::make_zip(parts);
}

// Whether LibreOffice and pdftotext are there to lay documents out; a test failure when they
// are missing where they are required.
bool word_processor_present()
{
    if (on_path("soffice") && on_path("pdftotext")) {
        return true;
    }
    if (word_processor_required()) {
        ADD_FAILURE() << "LibreOffice (soffice) and pdftotext must be installed under CI";
    }
    return false;
}

TEST(WordProcessor, OpensTheSamplesAndFilledInDocuments)
{
    if (!word_processor_present()) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    TempDir dir;
    const auto ignore = [](const std::string&) {};
    write_sample_template(dir.file("示例word模板.docx"));
    write_sample_table(dir.file("示例excel替换信息表.xlsx"));
    run_batch(dir.file("示例word模板.docx"), dir.file("示例excel替换信息表.xlsx"), ignore, ignore);

    testing::write_binary_file(dir.path() / testing::utf8_path("合同.docx"), testing::make_docx(varied_body()));
    testing::write_binary_file(dir.path() / testing::utf8_path("排版.docx"), pretty_printed(varied_body()));
    testing::write_table(
        dir.file("表.xlsx"), "替换信息",
        testing::text_rows({{"oo名称oo", "oo金额oo", "oo编号oo"}, {"李四", "300", "A-1"}, {"王五", "400", "A-2"}}));
    run_batch(dir.file("合同.docx"), dir.file("表.xlsx"), ignore, ignore);
    run_batch(dir.file("排版.docx"), dir.file("表.xlsx"), ignore, ignore);

    struct Expected {
        std::string document;
        std::vector<std::string> texts;
        bool markers_left;
    };
    const std::vector<Expected> expectations{
        {"示例word模板.docx", {"这里是姓名：oo名称oo", "oo名称oo的工资情况", "oo金额oo"}, true},
        {"示例word模板-王五.docx", {"这里是姓名：王五", "王五的工资情况", "400", "比如替换为其他，替换为那个2"}, true},
        {"合同.docx", {"编号：oo编号oo", "主页oo名称oo", "甲oo名称oo"}, true},
        {"合同-李四.docx", {"编号：A-1", "李四", "300元", "主页李四", "甲李四", "乙300", "丙A-1"}, false},
        {"排版-王五.docx", {"编号：A-2", "王五", "400元", "主页王五", "甲王五", "乙400", "丙A-2"}, false},
    };
    std::vector<std::string> documents;
    for (const Expected& each : expectations) {
        documents.push_back(each.document);
    }
    const auto texts = laid_out_texts(dir, documents);
    for (const Expected& each : expectations) {
        const std::string& text = texts.at(each.document);
        ASSERT_FALSE(text.empty()) << each.document << " was not laid out";
        for (const std::string& expected : each.texts) {
            EXPECT_NE(text.find(expected), std::string::npos) << each.document << ": " << text;
        }
        if (!each.markers_left) {
            EXPECT_EQ(text.find("oo"), std::string::npos) << each.document << ": " << text;
        }
    }
}

// A word processor shows a content control bound to custom XML with the value the custom XML
// holds. The template's does; a filled-in copy, made by the headless driver, shows the
// record's value in the control whose text it changed, and the other control as before.
TEST(WordProcessor, ShowsTheNewTextOfBoundContentControls)
{
    if (!word_processor_present()) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    using namespace testing;
    TempDir dir;
    TempDir scratch;
    const PackageParts parts =
        with_custom_xml(docx_parts(paragraph_xml(bound_control_xml("name", run_xml("甲方：oo名称oo"))) +
                                   paragraph_xml(bound_control_xml("seal", run_xml("盖章：oo")))),
                        {{"name", "甲方：旧名称"}, {"seal", "盖章：公司"}});
    write_binary_file(dir.path() / utf8_path("绑定.docx"), make_zip(parts));
    write_table(dir.file("表.xlsx"), "替换信息", text_rows({{"oo名称oo"}, {"李四"}}));

    const ProcessOutcome outcome =
        run_process(BATCH_RUN_EXE, {"--quiet", dir.file("绑定.docx"), dir.file("表.xlsx")}, scratch);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;

    const auto texts = laid_out_texts(dir, {"绑定.docx", "绑定-李四.docx"});
    EXPECT_EQ(texts.at("绑定.docx"), "甲方：旧名称盖章：公司");
    EXPECT_EQ(texts.at("绑定-李四.docx"), "甲方：李四盖章：公司");
}

// The three splits that differ only invisibly are mended and the visibly different one is
// left; the mended template lays out as the template does, page for page and line for line,
// and a run on it fills every mended key.
TEST(WordProcessor, LaysOutAMendedTemplateAsTheTemplate)
{
    if (!word_processor_present()) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    using namespace testing;
    TempDir dir;
    const std::string body =
        paragraph_xml(run_xml("甲方：oo") + run_xml("名称", R"(<w:rFonts w:hint="eastAsia"/>)") + run_xml("oo")) +
        R"(<w:p><w:r w:rsidR="00A10001"><w:t>金额：oo金</w:t></w:r><w:r w:rsidR="00B20002"><w:t>额oo元</w:t></w:r></w:p>)" +
        paragraph_xml(run_xml("日期：oo日") + R"(<w:proofErr w:type="spellStart"/>)" + run_xml("期oo") +
                      R"(<w:proofErr w:type="spellEnd"/>)") +
        paragraph_xml(run_xml("地址：oo地") + run_xml("址oo", "<w:b/>"));
    write_binary_file(dir.path() / utf8_path("模板.docx"), make_docx(body));
    write_table(dir.file("表.xlsx"), "替换信息",
                text_rows({{"oo名称oo", "oo金额oo", "oo日期oo", "oo地址oo"}, {"李四", "300", "5月1日", "北京"}}));

    const ProcessOutcome mend = run_process(BATCH_RUN_EXE, {"--mend", dir.file("模板.docx"), dir.file("表.xlsx")}, dir);
    ASSERT_EQ(mend.exit_code, 0) << mend.err;
    ASSERT_TRUE(std::filesystem::exists(dir.path() / utf8_path("模板.已修复.docx")));

    ScopedEnvironment english("LC_ALL", "C");
    const ProcessOutcome check =
        run_process(BATCH_RUN_EXE, {"--check", dir.file("模板.已修复.docx"), dir.file("表.xlsx")}, dir);
    EXPECT_EQ(check.exit_code, 3);
    EXPECT_EQ(lines_of(check.out),
              std::vector<std::string>{"Paragraph 4: \"oo地址oo\" is split across runs and will not be replaced "
                                       "(their formatting differs: not mendable): \"地址：oo地址oo\""});

    const ProcessOutcome run =
        run_process(BATCH_RUN_EXE, {"--quiet", dir.file("模板.已修复.docx"), dir.file("表.xlsx")}, dir);
    ASSERT_EQ(run.exit_code, 0) << run.err;

    const auto pages = laid_out_texts(dir, {"模板.docx", "模板.已修复.docx"}, Extract::AsLaidOut);
    ASSERT_FALSE(pages.at("模板.docx").empty());
    EXPECT_EQ(pages.at("模板.已修复.docx"), pages.at("模板.docx"));
    const std::string filled = laid_out_texts(dir, {"模板-李四.docx"}).at("模板-李四.docx");
    for (const char* expected : {"甲方：李四", "金额：300元", "日期：5月1日", "地址：oo地址oo"}) {
        EXPECT_NE(filled.find(expected), std::string::npos) << filled;
    }
}

}  // namespace
}  // namespace quorvane
