/*
 * Assembles .docx packages as lists of part names and contents, made by joining strings, and zips
 * a list only at the end. The body helpers return XML text that nests, run in paragraph in cell,
 * and ends up as the body given to docx_parts. The with_ functions take a list by value, add parts
 * and splice matching entries into the relationships and content types, so calls can be chained
 * before zipping. XML arguments go in raw; only run text and custom field values pass through
 * escape_xml.
 */
#include "support/docx_fixture.h"

#include "support/zip_fixture.h"

namespace quorvane::testing {
namespace {

// The two Default entries cover .rels and generic .xml parts; a part that needs a more specific
// type gets an Override.
constexpr std::string_view content_types_xml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(</Types>)";

constexpr std::string_view package_rels_xml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

// The ids here must differ from those added later: rId90 in with_custom_xml, rId100 and up in
// with_related_part.
constexpr std::string_view document_rels_xml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.com/" TargetMode="External"/>)"
    R"(</Relationships>)";

constexpr std::string_view styles_xml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/></w:style>)"
    R"(</w:styles>)";

// The custom XML part's store item id, which bound controls name.
constexpr std::string_view kStoreItemId = "{6C4B7E1A-2F3D-4C5B-9A8E-1D2C3B4A5F60}";

// Appends `addition` before the closing tag `end` of `xml`.
void insert_before_end(std::string& xml, std::string_view end, std::string_view addition)
{
    // Searches from the back, so the last match counts. Without a match, insert receives npos and
    // throws std::out_of_range.
    xml.insert(xml.rfind(end), addition);
}

// Returns the content of the first part called `name`, adding an empty part at the end if there is
// none. The reference points into the vector, so use it before another call adds a part.
std::string& part_in(PackageParts& parts, std::string_view name)
{
    for (auto& [part, content] : parts) {
        if (part == name) {
            return content;
        }
    }
    parts.emplace_back(name, "");
    return parts.back().second;
}

}  // namespace

// Two things tie the control to its data: the XPath picks the first `field` under the root, and
// the store item id equals the one with_custom_xml writes to itemProps1.xml. `field` goes in
// unescaped, so it must be a plain element name.
std::string bound_control_xml(std::string_view field, std::string_view content_xml)
{
    return R"(<w:sdt><w:sdtPr><w:alias w:val=")" + std::string(field) + R"("/><w:dataBinding w:xpath="/root[1]/)" +
        std::string(field) + R"([1]" w:storeItemID=")" + std::string(kStoreItemId) +
        R"("/><w:text/></w:sdtPr><w:sdtContent>)" + std::string(content_xml) + "</w:sdtContent></w:sdt>";
}

// `parts` must already hold the document's relationships and the content types, each with its
// closing tag, as entries are inserted in front of those. Apply it once per package: a second call
// replaces the field values but inserts the relationship and the override again.
PackageParts with_custom_xml(PackageParts parts, const std::vector<std::pair<std::string, std::string>>& fields)
{
    constexpr std::string_view declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)";
    std::string item = std::string(declaration) + "<root>";
    for (const auto& [name, text] : fields) {
        item += "<" + name + ">" + escape_xml(text) + "</" + name + ">";
    }
    item += "</root>";
    part_in(parts, "customXml/item1.xml") = item;
    part_in(parts, "customXml/itemProps1.xml") = std::string(declaration) + R"(<ds:datastoreItem ds:itemID=")" +
        std::string(kStoreItemId) +
        R"(" xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml"><ds:schemaRefs/></ds:datastoreItem>)";
    part_in(parts, "customXml/_rels/item1.xml.rels") = std::string(declaration) +
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps" Target="itemProps1.xml"/>)"
        R"(</Relationships>)";
    // The target is relative to word/, so it goes up one level to reach customXml/item1.xml.
    insert_before_end(
        part_in(parts, "word/_rels/document.xml.rels"), "</Relationships>",
        R"(<Relationship Id="rId90" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml" Target="../customXml/item1.xml"/>)");
    // Only the properties part needs an Override; item1.xml and its .rels part fall under the
    // Default entries of content_types_xml.
    insert_before_end(
        part_in(parts, "[Content_Types].xml"), "</Types>",
        R"(<Override PartName="/customXml/itemProps1.xml" ContentType="application/vnd.openxmlformats-officedocument.customXmlProperties+xml"/>)");
    return parts;
}

PackageParts with_related_part(PackageParts parts, std::string_view type, std::string_view name,
                               std::string_view content_type, std::string_view xml)
{
    // The counter lives on between calls, so several related parts in one package get different
    // ids. Which id a part gets depends on earlier calls in the process, so a test should not
    // expect a fixed one.
    static int next_id = 100;
    const std::string id = "rId" + std::to_string(next_id++);
    part_in(parts, "word/" + std::string(name)) = std::string(xml);
    insert_before_end(part_in(parts, "word/_rels/document.xml.rels"), "</Relationships>",
                      R"(<Relationship Id=")" + id +
                          R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" +
                          std::string(type) + R"(" Target=")" + std::string(name) + R"("/>)");
    insert_before_end(part_in(parts, "[Content_Types].xml"), "</Types>",
                      R"(<Override PartName="/word/)" + std::string(name) +
                          R"(" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.)" +
                          std::string(content_type) + R"(+xml"/>)");
    return parts;
}

// Only the prefix w is declared, so `inner_xml` must declare any other prefix it uses.
std::string part_xml(std::string_view root, std::string_view inner_xml)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><)" + std::string(root) +
        R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)" + std::string(inner_xml) + "</" +
        std::string(root) + ">";
}

// Goes over the input once, so the ampersand of an entity written here is not escaped again.
// Quotes stay as they are: the result is meant for element text.
std::string escape_xml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Body XML can use the prefixes declared here without declaring them itself. w14 has to be among
// them because mc:Ignorable names it.
std::string docx_document_xml(std::string_view body_xml)
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
                      R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
                      R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
                      R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
                      R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
                      R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" mc:Ignorable="w14">)"
                      R"(<w:body>)";
    xml += body_xml;
    xml += R"(</w:body></w:document>)";
    return xml;
}

PackageParts docx_parts(std::string_view body_xml)
{
    return {
        {"[Content_Types].xml", std::string(content_types_xml)},
        {"_rels/.rels", std::string(package_rels_xml)},
        {"word/document.xml", docx_document_xml(body_xml)},
        {"word/_rels/document.xml.rels", std::string(document_rels_xml)},
        {"word/styles.xml", std::string(styles_xml)},
    };
}

std::string make_docx(std::string_view body_xml, const PackageParts& extra_parts)
{
    auto parts = docx_parts(body_xml);
    // Extras are appended, not merged: one named like a standard part stands beside it. To replace
    // a part, edit the list from docx_parts.
    parts.insert(parts.end(), extra_parts.begin(), extra_parts.end());
    return make_zip(parts);
}

std::string body_xml_of(const std::string& package_bytes)
{
    // A package without this part makes at() throw std::out_of_range.
    const std::string document = read_zip(package_bytes).at("word/document.xml");
    const auto open = document.find("<w:body>");
    const auto close = document.rfind("</w:body>");
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return {};
    }
    // 8 is the length of the opening tag. With that tag at 0 and the closing one at 9, the slice
    // starts at 8 and is 9 - 0 - 8 = 1 character long.
    return document.substr(open + 8, close - open - 8);
}

std::string run_xml(std::string_view text, std::string_view run_properties)
{
    std::string xml = "<w:r>";
    if (!run_properties.empty()) {
        xml += "<w:rPr>";
        xml += run_properties;
        xml += "</w:rPr>";
    }
    xml += R"(<w:t xml:space="preserve">)";
    xml += escape_xml(text);
    xml += "</w:t></w:r>";
    return xml;
}

std::string paragraph_xml(std::string_view inner_xml)
{
    return "<w:p>" + std::string(inner_xml) + "</w:p>";
}

// The grid takes its column count from the first row, and is empty without rows; longer or shorter
// rows do not change it. Cells are written raw, so the caller supplies their paragraphs.
std::string table_xml(const std::vector<std::vector<std::string>>& cells_inner_xml)
{
    std::string xml = R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid>)";
    const std::size_t columns = cells_inner_xml.empty() ? 0 : cells_inner_xml.front().size();
    for (std::size_t c = 0; c < columns; ++c) {
        xml += R"(<w:gridCol w:w="2000"/>)";
    }
    xml += "</w:tblGrid>";
    for (const auto& row : cells_inner_xml) {
        xml += "<w:tr>";
        for (const auto& cell : row) {
            xml += "<w:tc>" + cell + "</w:tc>";
        }
        xml += "</w:tr>";
    }
    xml += "</w:tbl>";
    return xml;
}

}  // namespace quorvane::testing
