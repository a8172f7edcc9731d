// Building a .docx in code: the blank document, appended paragraphs, runs and tables, and
// table styles looked up by name.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "formats/docx/document.h"
#include "formats/errors.h"
#include "support/docx_fixture.h"
#include "support/docx_layout.h"
#include "support/package_check.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::body_xml_of;
using testing::read_zip;

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros return nothing and so cannot
// be used in a function with a return value. On bad XML the test is marked failed but goes on with
// whatever was parsed; lookups that find nothing then give null nodes, whose names and values read
// as "". Nodes are mere handles into the document, so callers keep the returned document in a
// local for as long as they use its nodes.
pugi::xml_document parse(const std::string& xml)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_buffer(xml.data(), xml.size()));
    return document;
}

TEST(BlankDocument, IsAValidPackageWithAnEmptyBody)
{
    const auto bytes = DocxDocument::create_blank().to_bytes();
    EXPECT_EQ(testing::package_problems(bytes), std::vector<std::string>{});
    // Reopening the saved bytes checks that the reader accepts what the writer produced, not just
    // that the package is well formed.
    const auto reopened = DocxDocument::from_bytes(bytes, "blank.docx");
    EXPECT_TRUE(reopened.body_paragraphs().empty());
    EXPECT_TRUE(reopened.body_tables().empty());
    // The string from read_zip is a temporary that ends with this statement. That is fine here
    // because load_buffer parses its own copy of the data.
    const auto document = parse(read_zip(bytes).at("word/document.xml"));
    const auto section = document.select_node("/w:document/w:body/w:sectPr").node();
    // Page sizes are in twentieths of a point: 11906 / 1440 is 8.27 inches, or 210 mm, and 16838
    // is 297 mm, so the blank page is A4 upright.
    EXPECT_STREQ(section.child("w:pgSz").attribute("w:w").value(), "11906");
    EXPECT_STREQ(section.child("w:pgSz").attribute("w:h").value(), "16838");
    EXPECT_TRUE(section.child("w:pgMar"));
}

TEST(BlankDocument, StylesCoverChineseAndDrawTableGridOnEveryLine)
{
    const auto styles = parse(read_zip(DocxDocument::create_blank().to_bytes()).at("word/styles.xml"));
    const auto fonts = styles.select_node("/w:styles/w:docDefaults/w:rPrDefault/w:rPr/w:rFonts").node();
    // A missing element or attribute reads as "" in pugixml, so these two checks fail both for an
    // empty font name and for no w:rFonts at all.
    EXPECT_STRNE(fonts.attribute("w:eastAsia").value(), "");
    EXPECT_STRNE(fonts.attribute("w:ascii").value(), "");
    EXPECT_STREQ(
        styles.select_node("/w:styles/w:docDefaults/w:rPrDefault/w:rPr/w:lang").node().attribute("w:eastAsia").value(),
        "zh-CN");
    EXPECT_TRUE(styles.select_node("/w:styles/w:style[@w:type='paragraph'][@w:styleId='Normal'][@w:default='1']"));
    EXPECT_TRUE(styles.select_node("/w:styles/w:style[@w:type='table'][@w:styleId='TableNormal'][@w:default='1']"));
    // The style is matched by its display name and its id together. The two differ by a space, and
    // set_style takes the name while the table stores the id.
    const auto borders =
        styles.select_node("/w:styles/w:style[w:name/@w:val='Table Grid'][@w:styleId='TableGrid']/w:tblPr/w:tblBorders")
            .node();
    // Stops here when the style or its borders are missing, instead of reporting two failures for
    // each of the six edges below.
    ASSERT_TRUE(borders);
    // The last two are the lines between rows and between columns; without them only the outer
    // frame would be drawn. Border sizes are in eighths of a point, so 4 is half a point.
    for (const char* edge : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
        EXPECT_STREQ(borders.child(edge).attribute("w:val").value(), "single") << edge;
        EXPECT_STREQ(borders.child(edge).attribute("w:sz").value(), "4") << edge;
    }
}

TEST(BuildDocument, AppendedContentReadsBackInOrderBeforeTheSection)
{
    auto document = DocxDocument::create_blank();
    document.append_paragraph().add_run("这里是姓名：oo名称oo");
    auto table = document.append_table(2, 2);
    // Set while the table is already in the body with its own properties, so the style element has
    // to be put in front of what is there.
    table.set_style("Table Grid");
    table.cell(0, 0).set_text("oo名称oo的工资情况");
    table.cell(0, 1).set_text("oo金额oo");
    // A line feed reads back as "\n" whether it is stored as a break in one paragraph or as two
    // paragraphs, so this value checks the round trip and not the form chosen.
    table.cell(1, 0).set_text("a\nb");
    // Leading spaces are at risk in w:t unless it is marked xml:space="preserve"; the run must
    // come back with all 27.
    const std::string spaced = std::string(27, ' ') + "这里是落款日期：oo落款日期oo";
    document.append_paragraph().add_run(spaced);
    const auto bytes = document.to_bytes();
    EXPECT_EQ(testing::package_problems(bytes), std::vector<std::string>{});

    const auto reopened = DocxDocument::from_bytes(bytes, "built.docx");
    const auto paragraphs = reopened.body_paragraphs();
    ASSERT_EQ(paragraphs.size(), 2u);
    ASSERT_EQ(paragraphs[0].runs().size(), 1u);
    EXPECT_EQ(paragraphs[0].runs()[0].text(), "这里是姓名：oo名称oo");
    ASSERT_EQ(paragraphs[1].runs().size(), 1u);
    EXPECT_EQ(paragraphs[1].runs()[0].text(), spaced);
    const auto tables = reopened.body_tables();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].cell(0, 0).text(), "oo名称oo的工资情况");
    EXPECT_EQ(tables[0].cell(0, 1).text(), "oo金额oo");
    EXPECT_EQ(tables[0].cell(1, 0).text(), "a\nb");
    // A cell that was never written reads as empty text; it exists and does not throw.
    EXPECT_EQ(tables[0].cell(1, 1).text(), "");

    const auto xml = parse(read_zip(bytes).at("word/document.xml"));
    const auto body = xml.select_node("/w:document/w:body").node();
    std::string order;
    // Each name is followed by a space. A stray text node has an empty name and would show up as
    // an extra space in the string.
    for (const auto child : body.children()) {
        order += std::string(child.name()) + " ";
    }
    // The schema wants the body's w:sectPr last, so every append has to insert before it rather
    // than at the end of the body.
    EXPECT_EQ(order, "w:p w:tbl w:p w:sectPr ");
    EXPECT_STREQ(body.select_node("w:tbl/w:tblPr/*[1]").node().name(), "w:tblStyle");
    EXPECT_STREQ(body.select_node("w:tbl/w:tblPr/w:tblStyle").node().attribute("w:val").value(), "TableGrid");
    // A cell must end with a paragraph to be valid, including the one cell left empty.
    for (const auto cell : body.select_nodes("w:tbl/w:tr/w:tc")) {
        EXPECT_STREQ(cell.node().last_child().name(), "w:p");
    }
}

TEST(BuildDocument, AppendedTableXml)
{
    auto document = DocxDocument::create_blank();
    document.append_table(1, 2);
    const auto body = body_xml_of(document.to_bytes());
    // The comparison is exact, so a change in attribute order or in the default table properties
    // shows up here. The widths in the grid and in the cells must agree: two columns of 4153, 8306
    // twentieths of a point together. If no section were found, find would give npos, the whole
    // body would be compared and the test would fail.
    EXPECT_EQ(
        body.substr(0, body.find("<w:sectPr>")),
        R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/>)"
        R"(<w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" w:lastColumn="0" w:noHBand="0" w:noVBand="1"/></w:tblPr>)"
        R"(<w:tblGrid><w:gridCol w:w="4153"/><w:gridCol w:w="4153"/></w:tblGrid>)"
        R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="4153" w:type="dxa"/></w:tcPr><w:p/></w:tc>)"
        R"(<w:tc><w:tcPr><w:tcW w:w="4153" w:type="dxa"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>)");
}

TEST(TableStyle, UndefinedNameThrowsStyleNotFoundNamingIt)
{
    auto document = DocxDocument::create_blank();
    auto table = document.append_table(1, 1);
    // Caught by hand because the message is examined as well as the type. An exception of another
    // type leaves the test body and gtest reports it as a failure.
    try {
        table.set_style("No Such Style");
        FAIL() << "no exception";
    } catch (const StyleNotFoundError& error) {
        EXPECT_NE(std::string(error.what()).find("\"No Such Style\""), std::string::npos) << error.what();
    }
    EXPECT_THROW(table.set_style("Normal"), StyleNotFoundError) << "a paragraph style is no table style";
}

TEST(TableStyle, TemplateStylesAreFoundThroughTheDocumentsRelationships)
{
    auto document = DocxDocument::from_bytes(
        testing::make_docx(R"(<w:tbl><w:tblPr><w:tblStyle w:val="Old"/><w:tblW w:w="0" w:type="auto"/></w:tblPr>)"
                           R"(<w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)"),
        "template.docx");
    // The old style value has to be replaced in place: one w:tblStyle, still first, with the width
    // after it unchanged.
    document.body_tables().at(0).set_style("Table Grid");
    EXPECT_TRUE(body_xml_of(document.to_bytes())
                    .starts_with(
                        R"(<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/></w:tblPr>)"));
}

TEST(BuildDocument, TemplateInAnyLayoutGrowsBeforeItsSectionAndKeepsOneTableStyle)
{
    for (const testing::Layout layout : testing::kLayouts) {
        SCOPED_TRACE(testing::layout_name(layout));
        // The side margins 1000 and 906 are chosen so that the text width is a round number; the
        // column check at the end of the loop depends on them.
        auto document = DocxDocument::from_bytes(
            testing::make_docx_laid_out(
                R"(<w:p/><w:tbl><w:tblPr><w:tblStyle w:val="Old"/><w:tblW w:w="0" w:type="auto"/></w:tblPr>)"
                R"(<w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)"
                R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:left="1000" w:right="906"/></w:sectPr>)",
                layout),
            "template.docx");
        document.body_tables().at(0).set_style("Table Grid");
        document.append_paragraph().add_run("末");
        document.append_table(1, 2).set_style("Table Grid");

        const std::string xml = read_zip(document.to_bytes()).at("word/document.xml");
        EXPECT_EQ(testing::order_problems(xml), std::vector<std::string>{});
        const auto parsed = parse(xml);
        const auto body = parsed.select_node("/w:document/w:body").node();
        std::string order;
        for (const auto child : body.children()) {
            // Counts elements alone, so text that a layout leaves between them cannot alter the
            // order string.
            if (child.type() == pugi::node_element) {
                order += std::string(child.name()) + " ";
            }
        }
        EXPECT_EQ(order, "w:p w:tbl w:p w:tbl w:sectPr ");
        for (const auto style : body.select_nodes("w:tbl/w:tblPr/w:tblStyle")) {
            EXPECT_STREQ(style.node().attribute("w:val").value(), "TableGrid");
        }
        // The loop above would pass with no matches at all. Two tables and exactly two style
        // elements also prove that "Old" was replaced and not joined by a second entry.
        EXPECT_EQ(body.select_nodes("w:tbl/w:tblPr/w:tblStyle").size(), 2u);
        // Column width comes from the template's own section: 11906 - 1000 - 906 = 10000, split
        // over two columns. XPath positions start at 1, so w:tbl[2] is the appended table.
        EXPECT_STREQ(body.select_node("w:tbl[2]/w:tblGrid/w:gridCol").node().attribute("w:w").value(), "5000");
    }
}

TEST(TableStyle, DocumentWithoutStylesPartDefinesNoStyle)
{
    auto parts = testing::docx_parts(R"(<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)");
    // Relies on the order in which docx_parts returns its parts: index 3 has to be the document's
    // relationships. Emptying that list removes any link to a styles part, while the other parts
    // stay as they were, so the name lookup must end in StyleNotFoundError instead of finding a
    // style by some other route.
    parts[3].second = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";
    auto document = DocxDocument::from_bytes(testing::make_zip(parts), "plain.docx");
    EXPECT_THROW(document.body_tables().at(0).set_style("Table Grid"), StyleNotFoundError);
}

}  // namespace
}  // namespace quorvane
