// Fuzz target: the verdict of the XML check on a part against expat's, with namespace
// processing. Accepting what expat refuses would pass on a part that a word processor's
// reader refuses; that is a finding. The check refuses a few things expat takes, as the
// package format asks; those are no finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/errors.h"
#include "formats/package/xml_check.h"
#include "namespaces/expat_verdict.h"

namespace {

// Refusals the check makes on purpose where expat accepts.
bool refused_by_design(std::string_view message)
{
    for (const std::string_view cause : {"a document type declaration", "the encoding \"",
                                         "an XML declaration that is not well-formed",
                                         "an XML declaration longer than"}) {
        if (message.find(cause) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Expat also reads UTF-16 without a byte-order mark or declaration; a part must have one.
bool utf16_without_mark(std::string_view xml)
{
    return xml.starts_with(std::string_view("<\0", 2)) || xml.starts_with(std::string_view("\0<", 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    std::string ours;
    try {
        quorvane::XmlChecker checker("fuzz.docx", "part.xml");
        checker.feed(xml);
        checker.finish();
    } catch (const quorvane::DamagedPackageError& error) {
        ours = error.what();
    }
    const std::string theirs = quorvane::testing::expat_refusal(xml);
    if (ours.empty() == theirs.empty() || utf16_without_mark(xml) || refused_by_design(ours)) {
        return 0;
    }
    std::fprintf(stderr, "the XML check %s; expat %s\n", ours.empty() ? "accepts" : ours.c_str(),
                 theirs.empty() ? "accepts" : theirs.c_str());
    std::abort();
}
