// The failure descriptions of the packages read and written: a file that is no package or a
// damaged one, a part that cannot be unpacked or is no well-formed XML, a document or workbook
// whose content is refused, a package or workbook that cannot be built. The frames name the
// file (and the part); the causes say what is wrong inside, in the process's message language
// (texts/language.h). Words of a library or the system (libzip's, pugixml's) are given as they
// come. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::texts {

// What a package was opened as.
enum class PackageType { Document, Workbook };

// Frames: the file, or the file and the part, then the cause.
std::string not_a_package(std::string_view file, PackageType type, std::string_view cause);
std::string damaged_package(std::string_view file, std::string_view cause);
std::string part_failure(std::string_view file, std::string_view part, std::string_view cause);
std::string parts_over_package_limit(std::string_view file, std::string_view limit);
std::string package_not_built(std::string_view file, std::string_view entry, std::string_view cause);
// A file of another kind, as password_protected or foreign_file describes it.
std::string other_kind_of_file(std::string_view file, std::string_view description);

// Causes in the zip.
enum class ZipFault {
    FileIsEmpty,
    HeaderBeyondEntries,
    HeaderMissing,
    DataIntoDirectory,
    HeaderNamesAnother,
    HeaderOtherMethod,
    HeaderOtherCrcOrSize,
    DirectoryUnreadable,
    EntryNameAbsolute,
    EntryNameWithDrive,
    EntryNameClimbs,
    PartStoredTwice,
    PartMissing,
    PartEncrypted,
    PartEndsEarly,
    TooManyEntries,
    NoNameAZipHolds,
    PackageOver4GiB,
    EntryOver4GiB,
    NoSuchLevel,
    DeflateWithoutRoom,
};
std::string zip_fault(ZipFault fault);
std::string entry_unreadable(std::size_t index);
std::string entry_overlaps(std::string_view part);
std::string part_over_limit(std::uint64_t size, std::string_view limit);
std::string part_not_unpacked(std::string_view reason);
std::string part_longer_than_stated(std::uint64_t stated);
std::string part_size_differs(std::uint64_t held, std::uint64_t stated);

// Files of another kind than a package, picked by mistake.
enum class ForeignFile { WordDoc, ExcelXls, Office97, OpenDocumentSpreadsheet, OpenDocumentText, OpenDocument };
std::string password_protected();
std::string foreign_file(ForeignFile what, PackageType wanted);

// Causes in the document's parts.
enum class RefusedDocument { MacroEnabled, Template, MacroEnabledTemplate };
std::string refused_document(RefusedDocument what);
std::string no_main_part();
std::string no_content_type();
std::string other_content_type(std::string_view type);
std::string no_document_body();

// Causes in XML.
std::string xml_not_well_formed(std::string_view what, std::size_t offset);
std::string xml_needs_memory(std::string_view limit);
std::string xml_too_many_nodes(std::string_view limit, std::size_t offset);
enum class XmlFault {
    InvalidUtf8,
    InvalidUtf16,
    ReferenceOutsideRoot,
    CdataEndInText,
    TextOutsideRoot,
    SecondRoot,
    LessThanWithoutName,
    UnexpectedInStartTag,
    ValueWithoutQuotes,
    LessThanInValue,
    AttributesNotSeparated,
    SlashWithoutGreaterThan,
    EndTagWithoutName,
    UnexpectedInEndTag,
    CdataOutsideRoot,
    BangOpensNothing,
    DoubleHyphenInComment,
    InstructionWithoutTarget,
    DeclarationNotFirst,
    DeclarationMalformed,
    EndsInsideMarkup,
    NoRoot,
};
// What is wrong in XML, as xml_not_well_formed says it.
std::string xml_fault(XmlFault fault);
std::string xml_character_not_allowed(std::string_view character);
std::string xml_attribute_without_value(std::string_view name);
std::string xml_end_tag_without_start(std::string_view name);
std::string xml_declaration_too_long(std::size_t longest);
std::string xml_encoding_unknown(std::string_view encoding);
std::string xml_encoding_disagrees(std::string_view encoding, std::string_view form);
std::string xml_ends_inside(std::string_view element);

// Causes in a workbook's sheets.
std::string row_number_out_of_range(std::string_view number);
std::string more_rows_than_a_sheet();
std::string not_a_cell_reference(std::string_view text);
std::string more_cells_than_a_row(std::size_t row);
std::string cell_fault(std::string_view cell, std::string_view cause);
std::string cell_type_unknown(std::string_view type);
std::string cell_not_a_number(std::string_view value);
std::string cell_not_a_boolean(std::string_view value);
std::string shared_string_missing(std::string_view value);
std::string too_many_shared_strings(std::size_t most);
std::string sheet_without_name();
std::string sheet_without_part(std::string_view sheet);

// A workbook the sample table writer cannot build.
std::string cell_before_any_sheet(std::string_view file);
std::string workbook_not_created(std::string_view file);
std::string sheet_name_refused(std::string_view file, std::string_view sheet, std::string_view reason);
std::string sheet_not_added(std::string_view file, std::string_view sheet);
std::string cell_refused(std::string_view file, std::string_view sheet, std::size_t row, std::size_t column,
                         std::string_view reason);
std::string workbook_not_written(std::string_view file, std::string_view reason);

// A table of a document asked for what it does not have.
std::string table_without_row(std::size_t row);
std::string row_without_cell(std::size_t row, std::size_t cell);
std::string table_without_size();

}  // namespace quorvane::texts
