/*
 * Assembles the parts of a minimal workbook as plain strings, without zipping them. One pass over
 * the sheets extends the content types, the workbook's sheet list and its relationships together,
 * so that the three agree on part names and ids. The finished parts come back as an ordered list,
 * in which a test can look one up by name and edit it in place. Caller text is pasted in as it
 * stands, so it must already be valid XML unless a broken part is wanted.
 */
#include "support/xlsx_fixture.h"

#include <algorithm>
#include <stdexcept>

namespace quorvane::testing {
namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves both as the namespace of the `r` prefix and as the base to which each relationship type
// adds its last segment, such as "/worksheet".
constexpr std::string_view kRelationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace

std::string worksheet_xml(std::string_view rows_xml)
{
    return std::string(kXmlDeclaration) + "<worksheet xmlns=\"" + std::string(kMainNamespace) + "\"><sheetData>" +
        std::string(rows_xml) + "</sheetData></worksheet>";
}

std::string shared_strings_xml(std::string_view items_xml)
{
    return std::string(kXmlDeclaration) + "<sst xmlns=\"" + std::string(kMainNamespace) + "\">" +
        std::string(items_xml) + "</sst>";
}

PackageParts workbook_parts(const std::vector<RawSheet>& sheets, std::string_view shared_items_xml)
{
    const std::string relationship_types(kRelationshipTypes);
    std::string content_types = std::string(kXmlDeclaration) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    std::string workbook = std::string(kXmlDeclaration) + "<workbook xmlns=\"" + std::string(kMainNamespace) +
        "\" xmlns:r=\"" + relationship_types + "\"><sheets>";
    std::string relationships = std::string(kXmlDeclaration) +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Kept apart until the loop is done, because the fixed parts that go before them are complete
    // only then.
    PackageParts sheet_parts;
    for (std::size_t index = 0; index < sheets.size(); ++index) {
        // Counts from 1 and ties everything together: the first sheet gets sheetId 1, relationship
        // rId1 and the part sheet1.xml.
        const std::string number = std::to_string(index + 1);
        const std::string part = "xl/worksheets/sheet" + number + ".xml";
        // Part names in the content types start with "/", while the names used for the zip entries
        // do not.
        content_types += "<Override PartName=\"/" + part +
            "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        workbook +=
            "<sheet name=\"" + sheets[index].name + "\" sheetId=\"" + number + "\" r:id=\"rId" + number + "\"/>";
        // The target is relative to the folder of the workbook part, so "worksheets/sheet1.xml"
        // means xl/worksheets/sheet1.xml.
        relationships += "<Relationship Id=\"rId" + number + "\" Type=\"" + relationship_types +
            "/worksheet\" Target=\"worksheets/sheet" + number + ".xml\"/>";
        sheet_parts.emplace_back(part, worksheet_xml(sheets[index].rows_xml));
    }
    if (!shared_items_xml.empty()) {
        // The id has no number, so it cannot clash with the rId1, rId2 and so on of the sheets.
        relationships += "<Relationship Id=\"rIdStrings\" Type=\"" + relationship_types +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        sheet_parts.emplace_back("xl/sharedStrings.xml", shared_strings_xml(shared_items_xml));
    }
    content_types += "</Types>";
    workbook += "</sheets></workbook>";
    relationships += "</Relationships>";

    PackageParts parts{
        {"[Content_Types].xml", content_types},
        {"_rels/.rels",
         std::string(kXmlDeclaration) +
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" +
             relationship_types + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels", relationships},
    };
    parts.insert(parts.end(), sheet_parts.begin(), sheet_parts.end());
    return parts;
}

// Returns a reference into `parts`, so assigning to it changes the package. Adding or removing
// parts may leave it dangling. If a name occurs twice, the first one is found.
std::string& part_named(PackageParts& parts, std::string_view name)
{
    const auto found = std::find_if(parts.begin(), parts.end(), [&](const auto& part) { return part.first == name; });
    if (found == parts.end()) {
        throw std::invalid_argument("no part " + std::string(name));
    }
    return found->second;
}

}  // namespace quorvane::testing
