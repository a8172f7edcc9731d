// Templates nested far deeper than any real document: reading, replacing and saving them must
// take no stack per level of nesting.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "formats/docx/document.h"
#include "merge/check_and_change.h"
#include "support/deep_nesting.h"
#include "support/docx_fixture.h"
#include "support/package_check.h"

namespace quorvane {
namespace {

using testing::kHostileDepth;
using testing::nested;
using testing::paragraph_xml;
using testing::run_xml;
using testing::table_xml;

// Fills in and saves templates whose markup is nested kHostileDepth levels deep, to show that no
// step recurses once per level. Each DeepCase gives a body, the record to fill in and the text
// expected afterwards; deep_cases lists them. DeepTemplate builds the package first, then opens,
// fills, saves and reopens it inside run_on_small_stack, and does its checks after that call.
// Results cross over through locals captured by reference, so the stack limit covers the document
// code and not the building or checking.
struct DeepCase {
    const char* name;
    // Built when the case runs: every test process registers the cases.
    std::function<std::string()> body_xml;
    std::vector<std::pair<std::string, std::string>> record;
    // Text the saved body must hold, and text it must no longer hold.
    std::string kept;
    std::string gone;
};

void PrintTo(const DeepCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<DeepCase> deep_cases()
{
    // Static, so the lambdas below can use it without a capture and it still exists when they run,
    // after this function has returned.
    static const std::string marker = paragraph_xml(run_xml("甲方：oo名称oo"));
    return {
        {"hyperlinks_in_hyperlinks_in_a_paragraph",
         [] {
             return "<w:p>" + nested("<w:hyperlink>", "</w:hyperlink>", kHostileDepth, run_xml("oo名称oo")) + "</w:p>";
         },
         {{"oo名称oo", "李四"}},
         "李四",
         "oo名称oo"},
        {"custom_xml_around_a_row",
         [] {
             return "<w:tbl><w:tblPr/><w:tblGrid/>" +
                 nested(R"(<w:customXml w:element="x">)", "</w:customXml>", kHostileDepth,
                        "<w:tr><w:tc>" + marker + "</w:tc></w:tr>") +
                 "</w:tbl>";
         },
         {{"oo名称oo", "李四"}},
         "甲方：李四",
         "oo名称oo"},
        {"custom_xml_around_a_cell",
         [] {
             return "<w:tbl><w:tblPr/><w:tblGrid/><w:tr>" +
                 nested(R"(<w:customXml w:element="x">)", "</w:customXml>", kHostileDepth,
                        "<w:tc>" + marker + "</w:tc>") +
                 "</w:tr></w:tbl>";
         },
         {{"oo名称oo", "李四"}},
         "甲方：李四",
         "oo名称oo"},
        {"content_controls_in_a_cell",
         [] {
             return table_xml({{nested("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", kHostileDepth, marker)}});
         },
         {{"oo名称oo", "李四"}},
         "甲方：李四",
         "oo名称oo"},
        {"tables_in_cells_below_the_marker",
         [] {
             // The marker stands in the outermost cell, ahead of the nesting, so the depth lies in
             // what follows the text to be replaced. Each closing piece starts with an empty w:p
             // because a cell has to end with a paragraph.
             return table_xml(
                 {{marker + nested("<w:tbl><w:tr><w:tc>", "<w:p/></w:tc></w:tr></w:tbl>", kHostileDepth, "")}});
         },
         {{"oo名称oo", "李四"}},
         "甲方：李四",
         "oo名称oo"},
        {"removed_text_element_holding_deep_markup",
         [] {
             // The key is the element's whole text, so an empty value removes the first w:t along
             // with the deep markup in it; the second w:t must come through unchanged.
             return "<w:p><w:r><w:t>oo名称oo" + nested("<w:x>", "</w:x>", kHostileDepth, "") +
                 "</w:t><w:t>乙</w:t></w:r></w:p>";
         },
         {{"oo名称oo", ""}},
         "<w:t>乙</w:t>",
         "oo名称oo"},
        {"text_element_holding_deep_markup_becomes_tabs",
         [] { return "<w:p><w:r><w:t>oo名称oo" + nested("<w:x>", "</w:x>", kHostileDepth, "") + "</w:t></w:r></w:p>"; },
         {{"oo名称oo", "a\tb"}},
         "<w:tab/>",
         "oo名称oo"},
        {"joined_paragraph_drops_deep_properties",
         [] {
             // The two paragraphs read as a1, line feed, 2b. The key 1, line feed, 2 crosses their
             // border, so they are joined as aXb and the second paragraph's deep properties must
             // go.
             return table_xml(
                 {{paragraph_xml(R"(<w:pPr><w:jc w:val="left"/></w:pPr>)" + run_xml("a1")) + "<w:p><w:pPr>" +
                   nested("<w:x>", "</w:x>", kHostileDepth, "") + "</w:pPr>" + run_xml("2b") + "</w:p>"}});
         },
         {{"1\n2", "X"}},
         "aX",
         "<w:x>"},
    };
}

class DeepTemplate : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepTemplate, IsFilledInAndSavedWithoutDeepRecursion)
{
    const DeepCase& c = GetParam();
    const std::string template_bytes = testing::make_docx(c.body_xml());
    std::string saved;
    std::size_t trace_lines = 0;
    testing::run_on_small_stack([&] {
        DocxDocument document = DocxDocument::from_bytes(template_bytes, "deep.docx");
        check_and_change(document, ReplaceDict::from_pairs(c.record), [&](const std::string&) { ++trace_lines; });
        saved = document.to_bytes();
        // Reading the output back walks it as deep again.
        DocxDocument reopened = DocxDocument::from_bytes(saved, "output.docx");
        // The key is gone by now, so this pass has nothing to replace; it must simply finish on
        // the small stack.
        check_and_change(reopened, ReplaceDict::from_pairs(c.record), [](const std::string&) {});
    });

    EXPECT_GT(trace_lines, 0u);
    EXPECT_EQ(testing::package_problems(saved), std::vector<std::string>{});
    const std::string body = testing::body_xml_of(saved);
    EXPECT_NE(body.find(c.kept), std::string::npos);
    EXPECT_EQ(body.find(c.gone), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeepTemplate, ::testing::ValuesIn(deep_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane
