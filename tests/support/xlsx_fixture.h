// Workbooks for tests, built from raw XML for the cases libxlsxwriter does not write: a
// minimal package of one or more sheets whose parts a test may change or drop before zipping.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane::testing {

using PackageParts = std::vector<std::pair<std::string, std::string>>;

// A worksheet part whose <sheetData> holds `rows_xml` (<row> elements).
std::string worksheet_xml(std::string_view rows_xml);

// A shared string table holding `items_xml` (<si> elements).
std::string shared_strings_xml(std::string_view items_xml);

struct RawSheet {
    std::string name;
    std::string rows_xml;
};

// The parts of a workbook holding `sheets` in order, at xl/worksheets/sheet1.xml and on, and,
// when `shared_items_xml` is not empty, the shared string table xl/sharedStrings.xml.
PackageParts workbook_parts(const std::vector<RawSheet>& sheets, std::string_view shared_items_xml = {});

// The content of part `name` in `parts`, which must hold it.
std::string& part_named(PackageParts& parts, std::string_view name);

}  // namespace quorvane::testing
