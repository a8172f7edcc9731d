// The same document laid out two ways: compact, as Word saves it, and pretty-printed, as some
// other writers save it (whitespace text between elements). Tests run their tables on both
// and compare the results without the indentation; and the order rules of the body that a
// word processor relies on, checked on a saved main part.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::testing {

enum class Layout { compact, indented };

inline constexpr Layout kLayouts[] = {Layout::compact, Layout::indented};

const char* layout_name(Layout layout);

// `xml` pretty-printed: a line feed and two spaces per level of depth between every two
// neighbouring tags. Text is left as it is, and nothing is put into an element with no
// content (a w:t holding nothing stays empty; one holding spaces keeps just them).
std::string indented(std::string_view xml);

// `xml` (a whole part or a fragment of elements) without whitespace-only text, except where
// it is the text of w:t, w:delText, w:instrText or w:delInstrText, written as the document
// writes XML (an element without content as <x/>).
std::string unindented(std::string_view xml);

// make_docx(body_xml) with word/document.xml laid out as `layout` says.
std::string make_docx_laid_out(std::string_view body_xml, Layout layout);

// What breaks the order of a main part's elements, one description each, empty when nothing
// does: w:pPr, w:rPr, w:tblPr, w:tcPr and w:tblStyle must stand once and first in their
// paragraph, run, table, cell and table properties; w:sectPr once and last in the body; a
// cell must not end with a table. Whitespace between elements does not count.
std::vector<std::string> order_problems(std::string_view document_xml);

}  // namespace quorvane::testing
