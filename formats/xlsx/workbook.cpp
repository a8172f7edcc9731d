/*
 * Opens a workbook by reading its main part and relationships at once, and leaves shared strings
 * and worksheets until they are asked for. open() matches each listed sheet's relationship id to a
 * part and keeps the sheets in the order of the list. Later calls find a sheet by name, load the
 * shared strings afresh, and pass the cells to a builder or to the caller's function. A sheet that
 * leads to no part therefore does not stop the workbook from opening, only that sheet from being
 * read.
 */
#include "formats/xlsx/workbook.h"

#include <map>
#include <memory>

#include "formats/errors.h"
#include "formats/package/part_name.h"
#include "formats/package/relationships.h"
#include "formats/package/xml_part.h"
#include "formats/xlsx/shared_strings.h"
#include "formats/xlsx/sheet_builder.h"
#include "formats/xlsx/worksheet_reader.h"
#include "formats/xlsx/xml.h"
#include "texts/messages.h"
#include "texts/package_messages.h"

namespace quorvane {

using xlsx::attribute_value;
using xlsx::child_named;
using xlsx::parse_part;
using xlsx::read_worksheet;

namespace {

struct WorkbookRelationships {
    // The transparent comparison lets open() look up a string_view without building a string.
    std::map<std::string, std::string, std::less<>> parts_by_id;
    std::string shared_strings_part;
};

WorkbookRelationships read_relationships(const Package& package, std::string_view workbook_part)
{
    const std::string rels_part = relationships_part_of(workbook_part);
    WorkbookRelationships relationships;
    for (Relationship& relationship : parse_relationships(package.read(rels_part), workbook_part, package.name())) {
        // Without an id no sheet can refer to the relationship, and without a target part there is
        // nothing to read.
        if (relationship.target_part.empty() || relationship.id.empty()) {
            continue;
        }
        // The target is copied here because the emplace below moves it away. Of several
        // relationships of this type the last one counts, while for a repeated id emplace keeps
        // the first.
        if (has_type(relationship, "sharedStrings")) {
            relationships.shared_strings_part = relationship.target_part;
        }
        relationships.parts_by_id.emplace(std::move(relationship.id), std::move(relationship.target_part));
    }
    return relationships;
}

// The sheet's relationship id: the namespaced attribute "id" (written r:id).
const char* relationship_id(const pugi::xml_node& sheet)
{
    // The prefix is not fixed: "r:id" and "x:id" both match, a plain "id" does not. The result
    // points into the parsed tree and is null when no such attribute exists.
    for (const pugi::xml_attribute attribute : sheet.attributes()) {
        if (local_name(attribute) == "id" && std::string_view(attribute.name()) != "id") {
            return attribute.value();
        }
    }
    return nullptr;
}

}  // namespace

XlsxWorkbook::XlsxWorkbook(Package package, std::string workbook_part, std::vector<SheetEntry> sheets,
                           std::string shared_strings)
    : package_(std::move(package)), workbook_part_(std::move(workbook_part)), sheets_(std::move(sheets)),
      shared_strings_part_(std::move(shared_strings))
{
}

XlsxWorkbook XlsxWorkbook::open(const std::string& path)
{
    Package package = Package::open(path, texts::PackageType::Workbook);
    std::string workbook_part = main_part_of(package);
    const auto workbook = parse_part(package, workbook_part);
    WorkbookRelationships relationships = read_relationships(package, workbook_part);

    std::vector<SheetEntry> sheets;
    const pugi::xml_node sheet_list = child_named(workbook.document_element(), "sheets");
    for (const pugi::xml_node sheet : sheet_list.children()) {
        if (sheet.type() != pugi::node_element || local_name(sheet) != "sheet") {
            continue;
        }
        const char* name = attribute_value(sheet, "name");
        if (name == nullptr) {
            package.fail(workbook_part, texts::sheet_without_name());
        }
        SheetEntry entry{name, {}};
        // A sheet with no id, or with an id that no relationship has, keeps an empty part:
        // sheet_names() still lists it, and sheet_part() reports it when it is asked for.
        if (const char* id = relationship_id(sheet)) {
            if (const auto found = relationships.parts_by_id.find(std::string_view(id));
                found != relationships.parts_by_id.end()) {
                // Copied, not moved, so that another sheet with the same id still finds the part
                // name.
                entry.part = found->second;
            }
        }
        sheets.push_back(std::move(entry));
    }
    return XlsxWorkbook(std::move(package), std::move(workbook_part), std::move(sheets),
                        std::move(relationships.shared_strings_part));
}

std::vector<std::string> XlsxWorkbook::sheet_names() const
{
    std::vector<std::string> names;
    for (const auto& sheet : sheets_) {
        names.push_back(sheet.name);
    }
    return names;
}

const std::string& XlsxWorkbook::sheet_part(std::string_view name) const
{
    for (const auto& sheet : sheets_) {
        // Names are compared byte for byte, so case matters, and the first of two equal names is
        // taken.
        if (sheet.name != name) {
            continue;
        }
        if (sheet.part.empty()) {
            package_.fail(relationships_part_of(workbook_part_), texts::sheet_without_part(sheet.name));
        }
        return sheet.part;
    }
    throw SheetNotFoundError(texts::sheet_not_found(package_.name(), name));
}

bool XlsxWorkbook::shared_strings_missing() const
{
    // True only when a relationship names a strings part that the package does not hold. A
    // workbook that names none has nothing missing.
    return !shared_strings_part_.empty() && package_.find(shared_strings_part_) == nullptr;
}

SharedStrings XlsxWorkbook::shared_strings() const
{
    // A missing part gives an empty table here, where read_shared_strings would throw. The
    // worksheet reader is given the part's name through missing_strings_part() instead.
    return shared_strings_part_.empty() || shared_strings_missing()
        ? SharedStrings{}
        : read_shared_strings(package_, shared_strings_part_);
}

std::string_view XlsxWorkbook::missing_strings_part() const
{
    return shared_strings_missing() ? std::string_view(shared_strings_part_) : std::string_view();
}

XlsxSheet XlsxWorkbook::sheet(std::string_view name) const
{
    // Looked up first, so an unknown sheet name throws before the shared strings are loaded.
    const std::string& part = sheet_part(name);
    auto strings = std::make_shared<const SharedStrings>(shared_strings());
    // The builder shares ownership of the table, because the finished sheet returns shared texts
    // as views into it after this function has ended.
    XlsxSheetBuilder builder(strings);
    read_worksheet(package_, part, {*strings, missing_strings_part()},
                   [&](const SheetCell& cell) { builder.add(cell); });
    return std::move(builder).finish();
}

void XlsxWorkbook::read_cells(std::string_view name,
                              const std::function<void(const SharedStrings& strings)>& take_strings,
                              const std::function<void(const SheetCell& cell)>& take_cell) const
{
    const std::string& part = sheet_part(name);
    const SharedStrings strings = shared_strings();
    // Called once, before the first cell, so that the receiver can resolve each cell's
    // shared_index. The table itself ends with this call; a receiver that needs the texts for
    // longer must hold on to strings.texts().
    take_strings(strings);
    read_worksheet(package_, part, {strings, missing_strings_part()}, take_cell);
}

}  // namespace quorvane
