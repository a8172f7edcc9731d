// Test fixtures built by code: minimal .docx packages around a few lines of body XML, and
// helpers that write the usual body pieces (runs, paragraphs, cells) as XML text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane::testing {

using PackageParts = std::vector<std::pair<std::string, std::string>>;

// word/document.xml with the usual namespace declarations and `body_xml` inside w:body.
std::string docx_document_xml(std::string_view body_xml);

// The parts of a minimal valid .docx package whose body holds `body_xml`: content types,
// package relationships, word/document.xml, its relationships and word/styles.xml, in that
// order. Tests drop or replace parts in this list to break a package on purpose.
PackageParts docx_parts(std::string_view body_xml);

// The zipped package of docx_parts(body_xml), followed by `extra_parts`.
std::string make_docx(std::string_view body_xml, const PackageParts& extra_parts = {});

// The inner XML of w:body in the package's word/document.xml, exactly as stored.
std::string body_xml_of(const std::string& package_bytes);

// <w:r> holding `text` in one w:t (spaces kept), with `run_properties` as the inner XML of
// its w:rPr when given ("<w:b/>").
std::string run_xml(std::string_view text, std::string_view run_properties = {});

// <w:p> around `inner_xml`.
std::string paragraph_xml(std::string_view inner_xml);

// <w:tbl> of rows, each a list of cells, each the inner XML of its w:tc.
std::string table_xml(const std::vector<std::vector<std::string>>& cells_inner_xml);

// A content control (w:sdt) around `content_xml`, bound to the element `field` under <root> of
// the custom XML part that with_custom_xml adds.
std::string bound_control_xml(std::string_view field, std::string_view content_xml);

// `parts` with the custom XML part customXml/item1.xml, holding <root> with one element per
// (name, text) of `fields`, its properties part, and the relationships and content types that
// tie them to the document, as Word stores a template with data-bound content controls.
PackageParts with_custom_xml(PackageParts parts, const std::vector<std::pair<std::string, std::string>>& fields);

// `parts` with the part word/`name` holding `xml`, tied to the document by a relationship of
// type `type` ("header", "footnotes", "comments") and given `content_type`'s last segment
// ("header", "footnotes", "comments") as a word-processing content type.
PackageParts with_related_part(PackageParts parts, std::string_view type, std::string_view name,
                               std::string_view content_type, std::string_view xml);

// A part's root element `root` (w:hdr, w:footnotes) with the usual namespace declarations around
// `inner_xml`.
std::string part_xml(std::string_view root, std::string_view inner_xml);

// `text` with &, < and > written as entities.
std::string escape_xml(std::string_view text);

}  // namespace quorvane::testing
