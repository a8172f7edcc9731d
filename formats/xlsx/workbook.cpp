#include "formats/xlsx/workbook.h"

#include <map>
#include <memory>

#include "formats/errors.h"
#include "formats/xlsx/shared_strings.h"
#include "formats/xlsx/worksheet_reader.h"
#include "formats/xlsx/xml.h"

namespace quorvane {
namespace {

constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kWorkbookRelationshipsPart = "xl/_rels/workbook.xml.rels";
constexpr std::string_view kWorkbookFolder = "xl/";

// The part a relationship target names: relative to the workbook's folder, or, with a leading
// "/", to the package root; "." and ".." segments are resolved.
std::string resolve_target(std::string_view target)
{
    std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                                 : std::string(kWorkbookFolder) + std::string(target);
    std::vector<std::string_view> segments;
    std::string_view rest = joined;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
    }
    std::string part;
    for (const auto segment : segments) {
        part += part.empty() ? "" : "/";
        part += segment;
    }
    return part;
}

struct Relationships {
    std::map<std::string, std::string, std::less<>> parts_by_id;
    std::string shared_strings_part;
};

Relationships read_relationships(const XlsxPackage& package)
{
    const auto document = parse_part(package, kWorkbookRelationshipsPart);
    Relationships relationships;
    for (const pugi::xml_node relationship : document.document_element().children()) {
        if (relationship.type() != pugi::node_element || local_name(relationship) != "Relationship") {
            continue;
        }
        const char* mode = attribute_value(relationship, "TargetMode");
        const char* id = attribute_value(relationship, "Id");
        const char* target = attribute_value(relationship, "Target");
        if ((mode != nullptr && std::string_view(mode) == "External") || id == nullptr ||
            target == nullptr) {
            continue;
        }
        const std::string part = resolve_target(target);
        const char* type = attribute_value(relationship, "Type");
        if (type != nullptr && std::string_view(type).ends_with("/sharedStrings")) {
            relationships.shared_strings_part = part;
        }
        relationships.parts_by_id.emplace(id, part);
    }
    return relationships;
}

// The sheet's relationship id: the namespaced attribute "id" (written r:id).
const char* relationship_id(const pugi::xml_node& sheet)
{
    for (const pugi::xml_attribute attribute : sheet.attributes()) {
        if (local_name(attribute) == "id" && std::string_view(attribute.name()) != "id") {
            return attribute.value();
        }
    }
    return nullptr;
}

}  // namespace

XlsxWorkbook::XlsxWorkbook(XlsxPackage package, std::vector<SheetEntry> sheets,
                           std::string shared_strings)
    : package_(std::move(package)), sheets_(std::move(sheets)),
      shared_strings_part_(std::move(shared_strings))
{
}

XlsxWorkbook XlsxWorkbook::open(const std::string& path)
{
    XlsxPackage package = XlsxPackage::open(path);
    const auto workbook = parse_part(package, kWorkbookPart);
    Relationships relationships = read_relationships(package);

    std::vector<SheetEntry> sheets;
    const pugi::xml_node sheet_list = child_named(workbook.document_element(), "sheets");
    for (const pugi::xml_node sheet : sheet_list.children()) {
        if (sheet.type() != pugi::node_element || local_name(sheet) != "sheet") {
            continue;
        }
        const char* name = attribute_value(sheet, "name");
        if (name == nullptr) {
            package.fail(kWorkbookPart, "a sheet has no name");
        }
        SheetEntry entry{name, {}};
        if (const char* id = relationship_id(sheet)) {
            if (const auto found = relationships.parts_by_id.find(std::string_view(id));
                found != relationships.parts_by_id.end()) {
                entry.part = found->second;
            }
        }
        sheets.push_back(std::move(entry));
    }
    return XlsxWorkbook(std::move(package), std::move(sheets),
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

XlsxSheet XlsxWorkbook::sheet(std::string_view name) const
{
    for (const auto& sheet : sheets_) {
        if (sheet.name != name) {
            continue;
        }
        if (sheet.part.empty()) {
            package_.fail(kWorkbookRelationshipsPart,
                          "no worksheet part for sheet \"" + sheet.name + "\"");
        }
        auto shared_strings = std::make_shared<const std::vector<std::string>>(
            shared_strings_part_.empty() ? std::vector<std::string>{}
                                         : read_shared_strings(package_, shared_strings_part_));
        return read_worksheet(package_, sheet.part, std::move(shared_strings));
    }
    throw SheetNotFoundError(package_.path() + ": no sheet named \"" + std::string(name) + "\"");
}

}  // namespace quorvane
