/*
 * Reads the bytes of a .docx package into a DocxParts and looks parts up in it by name.
 * read_docx_package lists the entries in package order, finds the main part, refuses content types
 * other than a plain document's, and then reads and parses the main part; the remaining entries
 * are verified last. The tree is parsed in place, so document_buffer must stay untouched while the
 * tree is in use. Entries listed here hold no bytes, just an index into the archive that read_part
 * and the writer follow.
 */
#include <algorithm>

#include "formats/docx/parts.h"
#include "formats/docx/tree.h"
#include "formats/errors.h"
#include "formats/package/content_types.h"
#include "formats/package/part_name.h"
#include "formats/package/relationships.h"
#include "formats/package/xml_part.h"
#include "texts/package_messages.h"

namespace quorvane::docx {
namespace {

// Comments and processing instructions are kept so that a saved part loses nothing a reader
// may rely on; whitespace-only text is kept because w:t may hold nothing but spaces. pugixml
// never loads external entities.
constexpr unsigned kMainPartParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi;

constexpr std::string_view kDocumentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

struct RefusedType {
    std::string_view content_type;
    texts::RefusedDocument what;
};

// Word refuses these under a .docx name, and a copy keeps what the type promises (macros).
constexpr RefusedType kRefusedTypes[] = {
    {"application/vnd.ms-word.document.macroEnabled.main+xml", texts::RefusedDocument::MacroEnabled},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
     texts::RefusedDocument::Template},
    {"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", texts::RefusedDocument::MacroEnabledTemplate},
};

// Returns quietly only for an exact match with kDocumentType. The types in kRefusedTypes get a
// message of their own; others are quoted in the general message at the end.
void refuse_unless_plain_document(const Package& package, std::string_view main_part)
{
    const std::string type = content_type_of(package, main_part);
    if (type == kDocumentType) {
        return;
    }
    for (const RefusedType& refused : kRefusedTypes) {
        if (type == refused.content_type) {
            throw UnsupportedDocumentError(
                part_failure_text(package.name(), main_part, texts::refused_document(refused.what)));
        }
    }
    // Tested apart from the throw below so that the message tells of a missing content type
    // instead of quoting an empty one.
    if (type.empty()) {
        package.fail(main_part, texts::no_content_type());
    }
    throw UnsupportedDocumentError(part_failure_text(package.name(), main_part, texts::other_content_type(type)));
}

}  // namespace

// The first entry with a matching name wins. For a main part that came from the archive this gives
// the text as it was stored, without changes made to the tree since.
std::optional<std::string> DocxParts::read_part(std::string_view part_name) const
{
    for (const Entry& entry : entries) {
        if (!same_part_name(entry.name, part_name)) {
            continue;
        }
        if (entry.source_index < 0) {
            return entry.bytes;
        }
        // The archive index serves as a position in package->entries(), so both must count the
        // entries alike.
        return package->read(package->entries()[static_cast<std::size_t>(entry.source_index)]);
    }
    return std::nullopt;
}

void parse_main_part(DocxParts& parts)
{
    const auto result = parse_part_xml_in_place(parts.document, parts.document_buffer, kMainPartParseOptions,
                                                parts.name, parts.main_part);
    parts.document_encoding = result.encoding;
    const pugi::xml_node root = parts.document.document_element();
    // The prefix is taken from the root element, so a document that uses another prefix than "w"
    // is read too; the body must carry the same one.
    const auto prefix = docx::tag_prefix_of(root);
    if (docx::is_element(root, prefix, "document")) {
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
            if (docx::is_element(child, prefix, "body")) {
                parts.body = child;
                return;
            }
        }
    }
    // Reached both when the root is not a document element and when it has no body child.
    throw DamagedPackageError(part_failure_text(parts.name, parts.main_part, texts::no_document_body()));
}

std::unique_ptr<DocxParts> read_docx_package(std::string bytes, const std::string& name)
{
    auto parts = std::make_unique<DocxParts>();
    parts->name = name;
    const Package& package =
        parts->package.emplace(Package::from_bytes(std::move(bytes), name, texts::PackageType::Document));
    parts->archive = package.archive();
    parts->entries.reserve(package.entries().size());
    for (const Package::Entry& entry : package.entries()) {
        parts->entries.push_back({entry.name, static_cast<zip_int64_t>(entry.index), {}, false});
    }
    parts->main_part = main_part_of(package);
    refuse_unless_plain_document(package, parts->main_part);
    package.check_total_size();
    const auto main_entry = std::find_if(parts->entries.begin(), parts->entries.end(), [&](const auto& entry) {
        return same_part_name(entry.name, parts->main_part);
    });
    // Tells the writer to print the tree for this entry; unmarked, it would be copied as stored
    // and the changes lost.
    main_entry->is_main = true;
    parts->document_buffer = package.read(package.entries()[static_cast<std::size_t>(main_entry->source_index)]);
    parse_main_part(*parts);
    // Every other part goes into each copy as it is stored: checked once here, so that no copy
    // carries a damaged part. Entries no reader reads are checked as bytes only.
    const ReadParts read_parts(package);
    for (const Package::Entry& entry : package.entries()) {
        // The main part has already been read in full above.
        if (entry.index != static_cast<zip_uint64_t>(main_entry->source_index)) {
            package.verify(entry, read_parts.contains(entry.name));
        }
    }
    return parts;
}

}  // namespace quorvane::docx
