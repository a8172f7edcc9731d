// The check every PDF passes before it is renamed into place: each way a converter's file can
// be cut short or empty of pages, against whole files as LibreOffice writes them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "formats/pdf_check.h"

namespace quorvane {
namespace {

// A catalog, a page tree and one page. It has no cross-reference table, and the check still finds
// it whole.
constexpr const char* kWhole = "%PDF-1.7\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"
                               "2 0 obj\n<</Type/Pages/Kids[3 0 R]/Count 1>>\nendobj\n"
                               "3 0 obj\n<</Type/Page/Parent 2 0 R>>\nendobj\ntrailer\n<</Root 1 0 R>>\n%%EOF\n";

struct Case {
    const char* name;
    std::string bytes;
    std::optional<texts::PdfFault> fault;
};

TEST(PdfFault, TellsAWholePdfFromABrokenOne)
{
    const std::string whole = kWhole;
    // Drops the trailer and the end marker but keeps the page object, so the missing end is the
    // one thing wrong.
    const std::string cut = whole.substr(0, whole.find("trailer"));
    const std::string spaced_page = "%PDF-1.4\n<< /Type /Page >>\n%%EOF";
    // "/Pages" begins with "/Page", so a search for the bare prefix would take this empty tree for
    // a page.
    const std::string only_the_tree = "%PDF-1.4\n<< /Type /Pages /Count 0 >>\n%%EOF";
    // Where several things are missing, the first in the order header, end, page is reported:
    // "PK\x03\x04" has none of them and gives NoPdfHeader, while "%PDF-" has neither end nor page
    // and gives CutShort.
    const Case cases[] = {
        {"whole", whole, std::nullopt},
        {"white space after the end", whole + "\r\n \n", std::nullopt},
        {"a page written with spaces", spaced_page, std::nullopt},
        {"a page at the very end", "%PDF-1.4 /Type/Page\n%%EOF", std::nullopt},
        {"empty", "", texts::PdfFault::Empty},
        {"not a PDF", "PK\x03\x04", texts::PdfFault::NoPdfHeader},
        {"a header with no body", "%PDF-", texts::PdfFault::CutShort},
        {"cut short", cut, texts::PdfFault::CutShort},
        {"the end marker cut", whole.substr(0, whole.size() - 3), texts::PdfFault::CutShort},
        {"only the page tree", only_the_tree, texts::PdfFault::NoPage},
        {"no page object", "%PDF-1.7\n/Type/Catalog\n%%EOF\n", texts::PdfFault::NoPage},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(pdf_fault(each.bytes), each.fault) << each.name;
    }
}

}  // namespace
}  // namespace quorvane
