#include "formats/package/xml_part.h"

#include "formats/errors.h"
#include "formats/package/package.h"
#include "formats/package/xml_check.h"

namespace quorvane {

void fail_part_xml(std::string_view file, std::string_view part,
                   const pugi::xml_parse_result& result, std::size_t offset_base)
{
    throw DamagedPackageError(part_failure_text(
        file, part,
        std::string("not well-formed XML (") + result.description() + " at offset " +
            std::to_string(offset_base + static_cast<std::size_t>(result.offset)) + ")"));
}

std::string_view without_prefix(std::string_view name)
{
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

namespace {

pugi::xml_parse_result checked(const pugi::xml_parse_result& result, std::string_view file,
                               std::string_view part)
{
    if (!result) {
        fail_part_xml(file, part, result, 0);
    }
    return result;
}

}  // namespace

pugi::xml_parse_result parse_part_xml(pugi::xml_document& document, std::string_view xml,
                                      unsigned options, std::string_view file,
                                      std::string_view part)
{
    check_part_xml(xml, file, part);
    return checked(document.load_buffer(xml.data(), xml.size(), options), file, part);
}

pugi::xml_parse_result parse_part_xml_in_place(pugi::xml_document& document, std::string& xml,
                                               unsigned options, std::string_view file,
                                               std::string_view part)
{
    check_part_xml(xml, file, part);
    return checked(document.load_buffer_inplace(xml.data(), xml.size(), options), file, part);
}

}  // namespace quorvane
