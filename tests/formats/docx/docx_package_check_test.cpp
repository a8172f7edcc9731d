// The fixture packages are valid, and the package check names each kind of breakage.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "support/docx_fixture.h"
#include "support/package_check.h"
#include "support/zip_fixture.h"

namespace quorvane::testing {
namespace {

// Tests package_problems, the check other tests lean on, against packages with known faults. A
// sound fixture must give an empty list. Each BrokenPackage starts from the parts of docx_parts,
// has one thing changed by without, replaced or an added part, and is zipped by make_zip; some
// reported problem must then contain the expected text. The last two tests cover input that is no
// zip and relationship targets written in several valid ways.
TEST(DocxFixture, MinimalPackageHasNoProblems)
{
    EXPECT_EQ(package_problems(make_docx(paragraph_xml(run_xml("a & b")))), std::vector<std::string>{});
}

// Works on its own copy of the list. A name that matches no part leaves the list as it was, so a
// misspelt one would test a sound package.
PackageParts without(PackageParts parts, const std::string& name)
{
    std::erase_if(parts, [&](const auto& part) { return part.first == name; });
    return parts;
}

PackageParts replaced(PackageParts parts, const std::string& name, const std::string& content)
{
    for (auto& part : parts) {
        if (part.first == name) {
            part.second = content;
        }
    }
    return parts;
}

struct BrokenPackage {
    const char* name;
    PackageParts parts;
    const char* expected_problem;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const BrokenPackage& c, std::ostream* os)
{
    *os << c.name;
}

class PackageProblems : public ::testing::TestWithParam<BrokenPackage> {};

TEST_P(PackageProblems, NamesTheBreakage)
{
    const auto problems = package_problems(make_zip(GetParam().parts));
    // One matching entry is enough: a single fault may show up as several problems, since a
    // missing part can be named by both a relationship and a content type override.
    const bool named = std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
        return p.find(GetParam().expected_problem) != std::string::npos;
    });
    EXPECT_TRUE(named) << ::testing::PrintToString(problems);
}

const std::string body = paragraph_xml(run_xml("x"));

INSTANTIATE_TEST_SUITE_P(
    Cases, PackageProblems,
    ::testing::Values(
        BrokenPackage{"no_content_types", without(docx_parts(body), "[Content_Types].xml"),
                      "[Content_Types].xml is missing"},
        BrokenPackage{"no_package_rels", without(docx_parts(body), "_rels/.rels"), "_rels/.rels is missing"},
        BrokenPackage{"no_document", without(docx_parts(body), "word/document.xml"),
                      "points to missing part word/document.xml"},
        BrokenPackage{"override_of_missing_part", without(docx_parts(body), "word/styles.xml"),
                      "overrides missing part /word/styles.xml"},
        BrokenPackage{"malformed_document", replaced(docx_parts(body), "word/document.xml", "<w:document><w:body>"),
                      "word/document.xml is not well-formed XML"},
        BrokenPackage{"part_without_type",
                      [] {
                          auto parts = docx_parts(body);
                          // The name alone matters here: no content type covers it, and the
                          // content need not be a real picture.
                          parts.emplace_back("word/media/image1.png", "PNG");
                          return parts;
                      }(),
                      "word/media/image1.png has no content type"},
        BrokenPackage{"relative_target_leaves_folder",
                      replaced(docx_parts(body), "word/_rels/document.xml.rels",
                               R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                               R"(<Relationship Id="rId1" Type="t" Target="../styles.xml"/></Relationships>)"),
                      "points to missing part ../styles.xml"},
        BrokenPackage{
            "no_main_part",
            replaced(docx_parts(body), "_rels/.rels",
                     R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)"),
            "names no main part"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackageProblems, NotAZip)
{
    const auto problems = package_problems("plain text");
    // Exactly one problem: bytes that can't be opened as a zip leave no parts to check further.
    // The assertion also guards problems[0].
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("not a readable zip package"), std::string::npos);
}

TEST(PackageProblems, RelativeAndAbsoluteTargetsResolve)
{
    // All three targets mean word/styles.xml: from the folder word/, from the package root, and up
    // one folder and down again.
    auto parts = replaced(docx_parts(body), "word/_rels/document.xml.rels",
                          R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                          R"(<Relationship Id="rId1" Type="t" Target="./styles.xml"/>)"
                          R"(<Relationship Id="rId2" Type="t" Target="/word/styles.xml"/>)"
                          R"(<Relationship Id="rId3" Type="t" Target="../word/styles.xml"/></Relationships>)");
    EXPECT_EQ(package_problems(make_zip(parts)), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvane::testing
