// Fuzz target: the verdict of the XML check on a part against expat's, with namespace
// processing. Accepting what expat refuses would pass on a part that a word processor's
// reader refuses; that is a finding. The check refuses a few things expat takes, as the
// package format asks; those are no finding. The part is checked whole and a byte at a time
// too: the check takes whole tags at once where it can, and must refuse the same, at the same
// offset, however the part comes.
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
    for (const std::string_view cause :
         {"a document type declaration", "the encoding \"", "an XML declaration that is not well-formed",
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

// The check's refusal of `xml`, fed whole or a byte at a time; "" when it passes.
std::string refusal(std::string_view xml, bool bytewise)
{
    try {
        quorvane::XmlChecker checker("fuzz.docx", "part.xml");
        if (bytewise) {
            for (const char byte : xml) {
                checker.feed(std::string_view(&byte, 1));
            }
        } else {
            checker.feed(xml);
        }
        checker.finish();
    } catch (const quorvane::DamagedPackageError& error) {
        return error.what();
    }
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const std::string ours = refusal(xml, false);
    if (const std::string bytewise = refusal(xml, true); bytewise != ours) {
        std::fprintf(stderr, "the XML check fed whole: %s; a byte at a time: %s\n",
                     ours.empty() ? "accepts" : ours.c_str(), bytewise.empty() ? "accepts" : bytewise.c_str());
        std::abort();
    }
    const std::string theirs = quorvane::testing::expat_refusal(xml);
    if (ours.empty() == theirs.empty() || utf16_without_mark(xml) || refused_by_design(ours)) {
        return 0;
    }
    std::fprintf(stderr, "the XML check %s; expat %s\n", ours.empty() ? "accepts" : ours.c_str(),
                 theirs.empty() ? "accepts" : theirs.c_str());
    std::abort();
}
