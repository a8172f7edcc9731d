// Runs of a .docx paragraph: which elements count as runs, how a run's text reads, and how
// writing it keeps everything that is not text.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <ostream>

#include "formats/docx/document.h"
#include "formats/docx/text_map.h"
#include "support/docx_fixture.h"
#include "support/docx_layout.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::body_xml_of;
using testing::kLayouts;
using testing::Layout;

// Checks what DocxDocument counts as runs and body paragraphs, how a run's text is read, and what
// set_text and replace_all leave in the XML. This helper makes a package from a body in a given
// layout, and tests repeat their steps for each entry of kLayouts. Edits go through a run taken
// from the document; saved_body then saves the document, checks the element order and gives the
// body back without indentation, so one expected string serves every layout.
DocxDocument document_with_body(const std::string& body, Layout layout)
{
    return DocxDocument::from_bytes(testing::make_docx_laid_out(body, layout), "runs.docx");
}

// The saved body, without the indentation of a pretty-printed template; its main part must
// keep the order a word processor relies on.
std::string saved_body(const DocxDocument& document, Layout layout)
{
    const std::string bytes = document.to_bytes();
    // Checked on the raw main part, before unindenting could hide anything.
    EXPECT_EQ(testing::order_problems(testing::read_zip(bytes).at("word/document.xml")), std::vector<std::string>{});
    const std::string body = body_xml_of(bytes);
    // A compact body is compared as it is, so whitespace added by the saving would show up.
    return layout == Layout::compact ? body : testing::unindented(body);
}

struct RunReading {
    const char* name;
    const char* run_xml;
    const char* text;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const RunReading& c, std::ostream* os)
{
    *os << c.name;
}

class RunTextReading : public ::testing::TestWithParam<RunReading> {};

TEST_P(RunTextReading, ReadsTextChildren)
{
    for (const Layout layout : kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        auto document = document_with_body(std::string("<w:p>") + GetParam().run_xml + "</w:p>", layout);
        const auto runs = document.body_paragraphs().at(0).runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].text(), GetParam().text);
    }
}

// A page break reads as one line feed like any other w:br, and a no-break hyphen as a plain
// hyphen. Deleted text, field instructions and field characters add nothing, and neither does a:t
// inside a picture, though its local name is also t.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunTextReading,
    ::testing::Values(
        RunReading{"plain", "<w:r><w:t>abc</w:t></w:r>", "abc"},
        RunReading{"spaces_kept", R"(<w:r><w:t xml:space="preserve">  a  </w:t></w:r>)", "  a  "},
        RunReading{"only_spaces", R"(<w:r><w:t xml:space="preserve"> </w:t></w:r>)", " "},
        RunReading{"entities", "<w:r><w:t>a&amp;b&lt;c</w:t></w:r>", "a&b<c"},
        RunReading{"tab", "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>", "a\tb"},
        RunReading{"br", "<w:r><w:t>a</w:t><w:br/><w:t>b</w:t></w:r>", "a\nb"},
        RunReading{"page_break", R"(<w:r><w:br w:type="page"/></w:r>)", "\n"},
        RunReading{"cr", "<w:r><w:t>a</w:t><w:cr/></w:r>", "a\n"},
        RunReading{"no_break_hyphen", "<w:r><w:t>a</w:t><w:noBreakHyphen/><w:t>b</w:t></w:r>", "a-b"},
        RunReading{"formatting_not_text", "<w:r><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr><w:t>x</w:t></w:r>", "x"},
        RunReading{"deleted_text", "<w:r><w:delText>gone</w:delText><w:t>kept</w:t></w:r>", "kept"},
        RunReading{"field_instruction", R"(<w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>)", ""},
        RunReading{"field_character", R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)", ""},
        RunReading{"picture", "<w:r><w:drawing><wp:inline><a:t>not run text</a:t></wp:inline></w:drawing></w:r>", ""},
        RunReading{"empty_t", "<w:r><w:t/></w:r>", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParagraphRuns, RunsInsideInlineWrappersCountInDocumentOrder)
{
    for (const Layout layout : kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        // F sits inside a content control, a customXml and a hyperlink at once and still counts.
        // The runs in w:del and w:moveFrom hold text that has left this place, so X and Y must not
        // appear.
        auto document = document_with_body(
            "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
            "<w:r><w:t>A</w:t></w:r>"
            "<w:hyperlink r:id=\"rId2\"><w:r><w:t>B</w:t></w:r></w:hyperlink>"
            "<w:ins w:id=\"1\" w:author=\"x\"><w:r><w:t>C</w:t></w:r></w:ins>"
            "<w:del w:id=\"2\" w:author=\"x\"><w:r><w:delText>X</w:delText></w:r></w:del>"
            "<w:smartTag w:uri=\"u\" w:element=\"e\"><w:smartTagPr/><w:r><w:t>D</w:t></w:r></w:smartTag>"
            "<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>E</w:t></w:r></w:fldSimple>"
            "<w:sdt><w:sdtPr><w:alias w:val=\"a\"/></w:sdtPr><w:sdtContent>"
            "<w:customXml w:element=\"c\"><w:hyperlink w:anchor=\"m\"><w:r><w:t>F</w:t></w:r></w:hyperlink></w:customXml>"
            "</w:sdtContent></w:sdt>"
            "<w:moveFrom w:id=\"3\" w:author=\"x\"><w:r><w:t>Y</w:t></w:r></w:moveFrom>"
            "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:r><w:t>G</w:t></w:r><w:bookmarkEnd w:id=\"0\"/>"
            "</w:p>",
            layout);
        const auto paragraph = document.body_paragraphs().at(0);
        std::string texts;
        for (const auto& run : paragraph.runs()) {
            // The bar after each run shows the borders between runs: two runs merged into one
            // would give AB| and not A|B|.
            texts += run.text() + "|";
        }
        EXPECT_EQ(texts, "A|B|C|D|E|F|G|");
        EXPECT_EQ(paragraph.text(), "ABCDEFG");
    }
}

TEST(BodyParagraphs, OnlyDirectChildrenOfTheBody)
{
    for (const Layout layout : kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        auto document = document_with_body(
            "<w:p><w:r><w:t>one</w:t></w:r></w:p>" +
                testing::table_xml({{"<w:p><w:r><w:t>in cell</w:t></w:r></w:p>"}}) +
                "<w:sdt><w:sdtContent><w:p><w:r><w:t>in control</w:t></w:r></w:p></w:sdtContent></w:sdt>"
                "<w:p/><w:sectPr/>",
            layout);
        const auto paragraphs = document.body_paragraphs();
        // The paragraphs in the cell and in the content control aren't counted; what remains is
        // the one reading "one" and the empty paragraph, which counts although it has no runs.
        ASSERT_EQ(paragraphs.size(), 2u);
        EXPECT_EQ(paragraphs[0].text(), "one");
        EXPECT_TRUE(paragraphs[1].runs().empty());
    }
}

struct RunWriting {
    const char* name;
    const char* run_xml;
    const char* new_text;
    // The whole run as saved, so an untouched w:t can be told from a rewritten one by its lack of
    // xml:space.
    const char* written_xml;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const RunWriting& c, std::ostream* os)
{
    *os << c.name;
}

class RunTextWriting : public ::testing::TestWithParam<RunWriting> {};

TEST_P(RunTextWriting, ChangesOnlyTextChildren)
{
    for (const Layout layout : kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        auto document = document_with_body(std::string("<w:p>") + GetParam().run_xml + "</w:p>", layout);
        // run is a handle on the document's XML, so a change made through it must show up when the
        // document is saved.
        auto run = document.body_paragraphs().at(0).runs().at(0);
        run.set_text(GetParam().new_text);
        EXPECT_EQ(run.text(), GetParam().new_text);
        EXPECT_EQ(saved_body(document, layout), std::string("<w:p>") + GetParam().written_xml + "</w:p>");
    }
}

// Text that is the same at both ends keeps its elements. From beforeafter to before!after just the
// ! is new: it goes into the first w:t, and the second, behind the picture, isn't rewritten. From
// a, tab, b to a, space, b the tab element alone is replaced by a w:t. Setting the same text
// changes nothing, not even xml:space.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunTextWriting,
    ::testing::Values(
        RunWriting{"keeps_properties", "<w:r><w:rPr><w:b/></w:rPr><w:t>old</w:t></w:r>", "new",
                   R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">new</w:t></w:r>)"},
        RunWriting{"edge_spaces", "<w:r><w:t>old</w:t></w:r>", "   27 spaces?  ",
                   R"(<w:r><w:t xml:space="preserve">   27 spaces?  </w:t></w:r>)"},
        RunWriting{"tab_and_line_feed", "<w:r><w:rPr><w:i/></w:rPr><w:t>old</w:t></w:r>", "a\tb\nc",
                   R"(<w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">a</w:t><w:tab/>)"
                   R"(<w:t xml:space="preserve">b</w:t><w:br/><w:t xml:space="preserve">c</w:t></w:r>)"},
        RunWriting{
            "picture_stays_in_place", "<w:r><w:t>before</w:t><w:drawing><wp:inline/></w:drawing><w:t>after</w:t></w:r>",
            "before!after",
            R"(<w:r><w:t xml:space="preserve">before!</w:t><w:drawing><wp:inline/></w:drawing><w:t>after</w:t></w:r>)"},
        RunWriting{
            "field_character_stays",
            R"(<w:r><w:fldChar w:fldCharType="separate"/><w:t>1</w:t><w:fldChar w:fldCharType="end"/></w:r>)", "2",
            R"(<w:r><w:fldChar w:fldCharType="separate"/><w:t xml:space="preserve">2</w:t><w:fldChar w:fldCharType="end"/></w:r>)"},
        RunWriting{
            "instruction_untouched", R"(<w:r><w:instrText xml:space="preserve"> PAGE </w:instrText><w:t>1</w:t></w:r>)",
            "2",
            R"(<w:r><w:instrText xml:space="preserve"> PAGE </w:instrText><w:t xml:space="preserve">2</w:t></w:r>)"},
        RunWriting{"into_empty_run", "<w:r><w:rPr><w:i/></w:rPr></w:r>", "x",
                   R"(<w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">x</w:t></w:r>)"},
        RunWriting{"to_nothing", "<w:r><w:rPr><w:i/></w:rPr><w:t>x</w:t><w:tab/></w:r>", "",
                   "<w:r><w:rPr><w:i/></w:rPr></w:r>"},
        RunWriting{"tabs_and_line_feeds_in_a_row", "<w:r><w:t>old</w:t></w:r>", "\t\ta\n\t\n",
                   R"(<w:r><w:tab/><w:tab/><w:t xml:space="preserve">a</w:t><w:br/><w:tab/><w:br/></w:r>)"},
        RunWriting{"tab_becomes_text", "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>", "a b",
                   R"(<w:r><w:t>a</w:t><w:t xml:space="preserve"> </w:t><w:t>b</w:t></w:r>)"},
        RunWriting{"unchanged_text_untouched", "<w:r><w:t>same</w:t></w:r>", "same", "<w:r><w:t>same</w:t></w:r>"},
        RunWriting{"markup_characters", "<w:r><w:t>x</w:t></w:r>", "a<b>&c",
                   R"(<w:r><w:t xml:space="preserve">a&lt;b&gt;&amp;c</w:t></w:r>)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunWriting, KeepsTheNumberOfRunsInTheParagraph)
{
    for (const Layout layout : kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        auto document =
            document_with_body("<w:p>" + testing::run_xml("a") + testing::run_xml("b", "<w:b/>") + "</w:p>", layout);
        auto paragraph = document.body_paragraphs().at(0);
        // An emptied run stays in the paragraph, so index 1 on the next line is still the second
        // run.
        paragraph.runs().at(0).set_text("");
        paragraph.runs().at(1).set_text("x\ny");
        ASSERT_EQ(paragraph.runs().size(), 2u);
        // The first run gives nothing, the second x, line feed, y; the line feed is part of the
        // run and starts no new paragraph.
        EXPECT_EQ(paragraph.text(), "x\ny");
    }
}

struct RunReplacement {
    const char* name;
    const char* text;
    const char* key;
    const char* value;
    const char* result;
    std::size_t count;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const RunReplacement& c, std::ostream* os)
{
    *os << c.name;
}

class RunReplaceAll : public ::testing::TestWithParam<RunReplacement> {};

TEST_P(RunReplaceAll, ReplacesFromTheLeftWithoutOverlap)
{
    const auto& c = GetParam();
    for (const Layout layout : kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        auto document =
            document_with_body(testing::paragraph_xml(testing::run_xml(c.text, "<w:u w:val=\"single\"/>")), layout);
        auto run = document.body_paragraphs().at(0).runs().at(0);
        // Counts matches, not changes: replacing a key with itself gives 1.
        EXPECT_EQ(run.replace_all(c.key, c.value), c.count);
        EXPECT_EQ(run.text(), c.result);
        EXPECT_NE(saved_body(document, layout).find(R"(<w:rPr><w:u w:val="single"/></w:rPr>)"), std::string::npos);
    }
}

// The search goes on behind each match: in aaa the key aa matches at 0, a single a is left, and
// the result is ba with count 1. Inserted values aren't searched, so replacing ab by xaby in abcab
// makes two replacements and ends, though each value holds the key. An empty key matches nothing
// and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunReplaceAll,
    ::testing::Values(RunReplacement{"every_occurrence", "oo名称oo和oo名称oo", "oo名称oo", "李四", "李四和李四", 2},
                      RunReplacement{"no_overlap", "aaa", "aa", "b", "ba", 1},
                      RunReplacement{"value_holds_key", "abcab", "ab", "xaby", "xabycxaby", 2},
                      RunReplacement{"value_equals_key", "oo关键字oo", "oo关键字oo", "oo关键字oo", "oo关键字oo", 1},
                      RunReplacement{"to_nothing", "a-key-b", "-key-", "", "ab", 1},
                      RunReplacement{"absent", "abc", "d", "x", "abc", 0},
                      RunReplacement{"empty_key", "abc", "", "x", "abc", 0},
                      RunReplacement{"value_with_tab", "k", "k", "1\t2", "1\t2", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunReplaceAll, ManyTabsAndLineFeedsReadAndWriteOneByOne)
{
    auto document = document_with_body(testing::paragraph_xml(testing::run_xml("[k]")), Layout::compact);
    auto run = document.body_paragraphs().at(0).runs().at(0);
    std::string value;
    std::string written;
    for (int i = 0; i < 10000; ++i) {
        // Gives line feed, tab, tab over and over; 9999 is divisible by 3, so the value ends with
        // a line feed. written holds the element expected for each character in turn.
        value += i % 3 == 0 ? "\n" : "\t";
        written += i % 3 == 0 ? "<w:br/>" : "<w:tab/>";
    }
    run.replace_all("k", value);
    EXPECT_EQ(run.text(), "[" + value + "]");
    // The brackets come from the run's old text around k and get a w:t each, with one element per
    // character between them.
    EXPECT_EQ(body_xml_of(document.to_bytes()),
              R"(<w:p><w:r><w:t xml:space="preserve">[</w:t>)" + written +
                  R"(<w:t xml:space="preserve">]</w:t></w:r></w:p>)");
    // There are 3334 line feeds, and each but the first has a tab before it, which makes 3333
    // matches.
    EXPECT_EQ(run.replace_all("\t\n", "|"), 3333u);
    // The start was [, line feed, tab, tab, line feed, tab, tab, line feed. Each tab directly
    // before a line feed turns into a bar together with it, while the first line feed and the
    // other tabs stay.
    EXPECT_EQ(run.text().substr(0, 6), "[\n\t|\t|");
}

TEST(TextElements, ARunOfTabsAndLineFeedsIsHeldAsOneElement)
{
    pugi::xml_document document;
    pugi::xml_node run = document.append_child("w:r");
    // A line feed among the tabs shows that mixed characters share one element too.
    std::string value(30000, '\t');
    value[7] = '\n';
    // Works on a bare pugixml node with no package around it, which lets the children be counted
    // in memory.
    docx::insert_text_elements(run, "a" + value + "b");
    std::size_t children = 0;
    for (auto child = run.first_child(); child; child = child.next_sibling()) {
        ++children;
    }
    // One for a, one for the 30000 tabs and line feeds together, one for b; a node per character
    // would give 30002.
    EXPECT_EQ(children, 3u);
    EXPECT_EQ(docx::run_text(run), "a" + value + "b");
}

TEST(RunReplaceAll, KeySpanningTextAndTabChildren)
{
    for (const Layout layout : kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        auto document =
            document_with_body("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t><w:tab/><w:t>y</w:t></w:r></w:p>", layout);
        auto run = document.body_paragraphs().at(0).runs().at(0);
        // The run reads x, tab, y. The match covers the first w:t and the w:tab, so Z takes their
        // place, while the w:t with y is outside it and stays as it was, without xml:space.
        EXPECT_EQ(run.replace_all("x\t", "Z"), 1u);
        EXPECT_EQ(saved_body(document, layout),
                  R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Z</w:t><w:t>y</w:t></w:r></w:p>)");
    }
}

}  // namespace
}  // namespace quorvane
