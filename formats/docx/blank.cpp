/*
 * Builds a new, empty Word document in memory: the parts of the package are constant XML texts
 * here, and one function puts them into a DocxParts and parses the main part. The parts refer to
 * each other by name. The package relationships lead to word/document.xml, whose own relationships
 * lead to the styles and the settings, and the content types say what each of the three is, so a
 * part renamed or added has to be changed in all these places. The body holds nothing but its
 * section properties.
 */
#include <string_view>

#include "formats/docx/parts.h"

namespace quorvane::docx {
namespace {

// A4 portrait with the usual margins of Chinese Word documents; the line grid matches the
// 10.5-point default font.
constexpr std::string_view kBlankDocumentXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<w:body><w:sectPr>)"
    R"(<w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="851" w:footer="992" w:gutter="0"/>)"
    R"(<w:cols w:space="425"/><w:docGrid w:type="lines" w:linePitch="312"/>)"
    R"(</w:sectPr></w:body></w:document>)";

// Latin text in Times New Roman, Chinese in 宋体 (SimSun), 10.5 points; the table style
// "Table Grid" draws single lines on every edge and between all cells.
constexpr std::string_view kBlankStylesXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:docDefaults><w:rPrDefault><w:rPr>)"
    R"(<w:rFonts w:ascii="Times New Roman" w:eastAsia="宋体" w:hAnsi="Times New Roman" w:cs="Times New Roman"/>)"
    R"(<w:kern w:val="2"/><w:sz w:val="21"/><w:szCs w:val="24"/>)"
    R"(<w:lang w:val="en-US" w:eastAsia="zh-CN" w:bidi="ar-SA"/>)"
    R"(</w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/>)"
    R"(<w:pPr><w:widowControl w:val="0"/><w:jc w:val="both"/></w:pPr></w:style>)"
    R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont">)"
    R"(<w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
    R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>)"
    R"(<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/>)"
    R"(<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/>)"
    R"(<w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/>)"
    R"(</w:tblCellMar></w:tblPr></w:style>)"
    R"(<w:style w:type="numbering" w:default="1" w:styleId="NoList"><w:name w:val="No List"/>)"
    R"(<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
    R"(<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:basedOn w:val="TableNormal"/>)"
    R"(<w:uiPriority w:val="39"/><w:tblPr><w:tblBorders>)"
    R"(<w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(</w:tblBorders></w:tblPr></w:style>)"
    R"(</w:styles>)";

// Without a compatibility setting Word opens the document in compatibility mode.
constexpr std::string_view kBlankSettingsXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:defaultTabStop w:val="420"/><w:characterSpacingControl w:val="compressPunctuation"/>)"
    R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)"
    R"(</w:settings>)";

// The Default lines go by file extension and the Override lines by full part name, which wins. The
// three word parts need an Override because plain application/xml would not tell Word what they
// hold; the .rels parts are covered by their extension. Part names start with "/" here, though the
// package's entries are named without it.
constexpr std::string_view kBlankContentTypesXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)"
    R"(</Types>)";

// Where a reader of the package starts: the officeDocument relationship names the main part. The
// target is relative to the package root, so it is written with its folder and has to match
// main_part below.
constexpr std::string_view kBlankPackageRelsXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

// Targets are relative to the folder of word/document.xml, so styles.xml means word/styles.xml.
// The ids need to be unique only within one relationships part, which is why rId1 can occur both
// here and in the package relationships.
constexpr std::string_view kBlankDocumentRelsXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)"
    R"(</Relationships>)";

}  // namespace

// Each call builds a package of its own, which the caller owns.
std::unique_ptr<DocxParts> blank_docx_package()
{
    auto parts = std::make_unique<DocxParts>();
    parts->name = "new document";
    parts->main_part = "word/document.xml";
    // The document entry stays empty because its XML goes into document_buffer instead, and it is
    // the one entry with the flag set. The names have to be those the relationships and content
    // types above use, or Word would not find the parts.
    parts->entries = {
        {"[Content_Types].xml", -1, std::string(kBlankContentTypesXml), false},
        {"_rels/.rels", -1, std::string(kBlankPackageRelsXml), false},
        {"word/document.xml", -1, {}, true},
        {"word/_rels/document.xml.rels", -1, std::string(kBlankDocumentRelsXml), false},
        {"word/styles.xml", -1, std::string(kBlankStylesXml), false},
        {"word/settings.xml", -1, std::string(kBlankSettingsXml), false},
    };
    parts->document_buffer = kBlankDocumentXml;
    // Has to follow the filling of document_buffer, which holds the XML to parse. DocxDocument
    // inserts into the package's body node, and nothing else here sets it.
    parse_main_part(*parts);
    return parts;
}

}  // namespace quorvane::docx
