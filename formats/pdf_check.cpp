#include "formats/pdf_check.h"

namespace quorvane {
namespace {

bool is_pdf_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// A page object is "/Type" and the name "/Page" with only white space between; "/Pages" names
// the page tree, which even a PDF without pages has.
bool has_page(std::string_view bytes)
{
    constexpr std::string_view kType = "/Type";
    constexpr std::string_view kPage = "/Page";
    for (std::size_t at = bytes.find(kType); at != std::string_view::npos; at = bytes.find(kType, at + 1)) {
        std::size_t name = at + kType.size();
        while (name < bytes.size() && is_pdf_white_space(bytes[name])) {
            ++name;
        }
        if (bytes.substr(name, kPage.size()) != kPage) {
            continue;
        }
        const std::size_t after = name + kPage.size();
        if (after == bytes.size() || bytes[after] != 's') {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<texts::PdfFault> pdf_fault(std::string_view bytes)
{
    if (bytes.empty()) {
        return texts::PdfFault::Empty;
    }
    if (!bytes.starts_with("%PDF-")) {
        return texts::PdfFault::NoPdfHeader;
    }
    std::size_t end = bytes.size();
    while (end > 0 && is_pdf_white_space(bytes[end - 1])) {
        --end;
    }
    if (!bytes.substr(0, end).ends_with("%%EOF")) {
        return texts::PdfFault::CutShort;
    }
    if (!has_page(bytes)) {
        return texts::PdfFault::NoPage;
    }
    return std::nullopt;
}

}  // namespace quorvane
