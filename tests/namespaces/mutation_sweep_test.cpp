// A real template's document.xml changed one edit at a time, thousands of times over: every
// template the program accepts must be filled the same way by a batch run's splicing and by
// opening it afresh, and every XML part of the output must be one a namespace-aware reader
// (expat) takes. QUORVANE_MUTATIONS sets how many edits are tried (2,000 unless set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "formats/errors.h"
#include "fuzz/fuzz_inputs.h"
#include "namespaces/expat_verdict.h"
#include "samples/sample_files.h"
#include "support/xlsx_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

std::size_t mutation_count()
{
    const char* count = std::getenv("QUORVANE_MUTATIONS");
    return count != nullptr ? std::strtoul(count, nullptr, 10) : 2000;
}

// One edit where markup is: a byte deleted, replaced or inserted from the characters XML
// markup is made of, or a stretch repeated.
std::string mutated(std::string xml, std::mt19937& random)
{
    constexpr std::string_view kMarkup = "<>/:=\"'&;#x w\n";
    const auto position = [&](std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
    };
    const char markup = kMarkup[position(kMarkup.size())];
    const std::size_t at = position(xml.size());
    switch (position(4)) {
    case 0:
        xml.erase(at, 1);
        break;
    case 1:
        xml[at] = markup;
        break;
    case 2:
        xml.insert(xml.begin() + static_cast<std::ptrdiff_t>(at), markup);
        break;
    default:
        xml.insert(at, xml.substr(position(xml.size()), 1 + position(24)));
        break;
    }
    return xml;
}

TEST(MutationSweep, EveryAcceptedTemplateGivesOutputsANamespaceAwareReaderTakes)
{
    testing::TempDir dir;
    write_sample_template(dir.file("模板.docx"));
    const auto unpacked = testing::read_zip(testing::read_binary_file(dir.file("模板.docx")));
    testing::PackageParts parts(unpacked.begin(), unpacked.end());
    const std::string document = testing::part_named(parts, "word/document.xml");
    ASSERT_EQ(testing::expat_refusal(document), "");

    std::mt19937 random(20261215);
    std::size_t accepted = 0;
    const std::size_t count = mutation_count();
    for (std::size_t i = 0; i < count; ++i) {
        testing::PackageParts mutant = parts;
        testing::part_named(mutant, "word/document.xml") = mutated(document, random);
        std::string output;
        try {
            output = fuzzing::fill_document(testing::make_zip(mutant));
        } catch (const Error&) {
            continue;
        }
        ++accepted;
        for (const auto& [name, content] : testing::read_zip(output)) {
            if (name.ends_with(".xml") || name.ends_with(".rels")) {
                ASSERT_EQ(testing::expat_refusal(content), "") << "mutation " << i << ", part " << name << ":\n"
                                                               << testing::part_named(mutant, "word/document.xml");
            }
        }
    }
    // Most single edits of text keep a template usable; a sweep that accepts none tests nothing.
    EXPECT_GT(accepted, count / 10);
    std::cout << accepted << " of " << count << " mutated templates accepted\n";
}

}  // namespace
}  // namespace quorvane
