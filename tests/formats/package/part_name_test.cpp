/*
 * Checks the rules by which names inside a package are formed and compared, as plain string
 * functions that need no archive. Relationship targets are resolved against the part that states
 * them, entry names have their backslashes turned and are refused if they lead out of the package,
 * and names are compared without regard to ASCII case. The resolving cases run as one
 * parameterised test, the others as tables or single checks.
 */
#include "formats/package/part_name.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quorvane {
namespace {

struct TargetCase {
    const char* source_part;
    const char* target;
    const char* part;
};

// GoogleTest finds this through the type's namespace and shows the source and target of a failing
// case instead of its raw bytes.
void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << '"' << c.source_part << "\" -> \"" << c.target << '"';
}

class ResolveTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ResolveTarget, GivesThePartName)
{
    EXPECT_EQ(resolve_target(GetParam().source_part, GetParam().target), GetParam().part);
}

// An empty source part stands for the package itself. Steps above the root stop there, so four
// ".." from "word/" still give "x.xml", and an empty segment as in "d//e.xml" is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTarget,
    ::testing::Values(TargetCase{"", "word/document.xml", "word/document.xml"},
                      TargetCase{"", "/xl/workbook.xml", "xl/workbook.xml"},
                      TargetCase{"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
                      TargetCase{"xl/workbook.xml", "/xl/sharedStrings.xml", "xl/sharedStrings.xml"},
                      TargetCase{"xl/workbook.xml", "../data/s.xml", "data/s.xml"},
                      TargetCase{"word/document.xml", "./styles.xml", "word/styles.xml"},
                      TargetCase{"word/document.xml", "../../../../x.xml", "x.xml"},
                      TargetCase{"xl/workbook.xml", "worksheets\\sheet1.xml", "xl/worksheets/sheet1.xml"},
                      TargetCase{"a/b/c.xml", "d//e.xml", "a/b/d/e.xml"}));

TEST(PartName, BackslashesBecomeSlashes)
{
    EXPECT_EQ(part_name_of_entry("xl\\worksheets\\sheet1.xml"), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(part_name_of_entry("[Content_Types].xml"), "[Content_Types].xml");
}

TEST(PartName, RefusesNamesThatLeaveThePackage)
{
    // "a/.." is refused although it climbs no higher than the root.
    for (const char* name : {"/abs/x", "../../x", "word/../../x", "C:/x", "a/..", ".."}) {
        EXPECT_TRUE(refused_entry_name(name).has_value()) << name;
    }
    // Dots count only when ".." is a whole segment, so "a..b" and "..." are ordinary names.
    for (const char* name : {"word/document.xml", "a..b/x", "..x/y", "x/.../y", "[Content_Types].xml", "customXml/"}) {
        EXPECT_FALSE(refused_entry_name(name).has_value()) << name;
    }
}

TEST(PartName, ComparesIgnoringAsciiCase)
{
    EXPECT_TRUE(same_part_name("Word/Document.XML", "word/document.xml"));
    EXPECT_FALSE(same_part_name("word/document.xml", "word/document.xm"));
    // Characters outside ASCII must match exactly.
    EXPECT_FALSE(same_part_name("名称.xml", "名稱.xml"));
}

TEST(PartName, RelationshipsPartOfASourcePart)
{
    EXPECT_EQ(relationships_part_of(""), "_rels/.rels");
    EXPECT_EQ(relationships_part_of("word/document.xml"), "word/_rels/document.xml.rels");
    EXPECT_EQ(relationships_part_of("book.xml"), "_rels/book.xml.rels");
}

}  // namespace
}  // namespace quorvane
