#include <algorithm>
#include <array>

#include "formats/docx/parts.h"
#include "formats/docx/relationships.h"
#include "formats/docx/tree.h"
#include "formats/errors.h"

namespace quorvane {
namespace {

// Comments and processing instructions are kept so that a saved part loses nothing a reader
// may rely on; whitespace-only text is kept because w:t may hold nothing but spaces. pugixml
// never loads external entities.
constexpr unsigned main_part_parse_options = pugi::parse_default | pugi::parse_declaration |
                                            pugi::parse_ws_pcdata | pugi::parse_comments |
                                            pugi::parse_pi;

std::string read_archive_entry(zip_t* archive, zip_uint64_t index, const std::string& document,
                               std::string_view part_name)
{
    const auto damaged = [&](const char* cause) {
        return DamagedPackageError(document + ": part " + std::string(part_name) +
                                   " cannot be read (" + cause + ")");
    };
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) {
        throw damaged(zip_strerror(archive));
    }
    std::string content;
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0) {
        content.reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size, 1u << 26)));
    }
    // Reading on to the end lets libzip compare the checksum.
    std::array<char, 65536> chunk;
    for (;;) {
        const zip_int64_t count = zip_fread(file, chunk.data(), chunk.size());
        if (count < 0) {
            const std::string cause = zip_file_strerror(file);
            zip_fclose(file);
            throw damaged(cause.c_str());
        }
        if (count == 0) {
            break;
        }
        content.append(chunk.data(), static_cast<std::size_t>(count));
    }
    zip_fclose(file);
    return content;
}

}  // namespace

DocxParts::~DocxParts()
{
    if (archive != nullptr) {
        zip_discard(archive);
    }
}

std::optional<std::string> DocxParts::read_part(std::string_view part_name) const
{
    for (const Entry& entry : entries) {
        if (!same_part_name(entry.name, part_name)) {
            continue;
        }
        if (entry.source_index < 0) {
            return entry.bytes;
        }
        return read_archive_entry(archive, static_cast<zip_uint64_t>(entry.source_index), name,
                                  entry.name);
    }
    return std::nullopt;
}

void parse_main_part(DocxParts& parts)
{
    const auto result = parts.document.load_buffer_inplace(
        parts.document_buffer.data(), parts.document_buffer.size(), main_part_parse_options);
    if (!result) {
        throw DamagedPackageError(parts.name + ": part " + parts.main_part +
                                  " is not well-formed XML (" + result.description() +
                                  " at offset " + std::to_string(result.offset) + ")");
    }
    parts.document_encoding = result.encoding;
    const pugi::xml_node root = parts.document.document_element();
    const auto prefix = docx::prefix_of(root);
    if (docx::is_element(root, prefix, "document")) {
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
            if (docx::is_element(child, prefix, "body")) {
                parts.body = child;
                return;
            }
        }
    }
    throw DamagedPackageError(parts.name + ": part " + parts.main_part +
                              " holds no word-processing document body");
}

std::unique_ptr<DocxParts> read_docx_package(std::string bytes, const std::string& name)
{
    auto parts = std::make_unique<DocxParts>();
    parts->name = name;
    parts->package_bytes = std::move(bytes);
    if (parts->package_bytes.empty()) {
        throw NotAPackageError(name + ": not a .docx package (the file is empty)");
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(parts->package_bytes.data(),
                                                    parts->package_bytes.size(), 0, &error);
    if (source != nullptr) {
        parts->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (parts->archive == nullptr) {
            zip_source_free(source);
        }
    }
    if (parts->archive == nullptr) {
        const std::string cause = zip_error_strerror(&error);
        const bool not_zip = zip_error_code_zip(&error) == ZIP_ER_NOZIP;
        zip_error_fini(&error);
        if (not_zip) {
            throw NotAPackageError(name + ": not a .docx package (" + cause + ")");
        }
        throw DamagedPackageError(name + ": damaged package (" + cause + ")");
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(parts->archive, 0);
    parts->entries.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* entry_name = zip_get_name(parts->archive, static_cast<zip_uint64_t>(index), 0);
        if (entry_name == nullptr) {
            throw DamagedPackageError(name + ": damaged package (entry " + std::to_string(index) +
                                      " has no readable name)");
        }
        parts->entries.push_back({entry_name, index, {}, false});
    }

    auto main_part = related_part(*parts, "", "officeDocument");
    if (!main_part) {
        const bool has_rels = parts->read_part("_rels/.rels").has_value();
        throw DamagedPackageError(name + (has_rels ? ": part _rels/.rels names no main document part"
                                                   : ": part _rels/.rels is missing"));
    }
    parts->main_part = *main_part;
    const auto main_entry = std::find_if(parts->entries.begin(), parts->entries.end(), [&](const auto& entry) {
        return same_part_name(entry.name, parts->main_part);
    });
    if (main_entry == parts->entries.end()) {
        throw DamagedPackageError(name + ": part " + parts->main_part + " is missing");
    }
    main_entry->is_main = true;
    parts->document_buffer = read_archive_entry(
        parts->archive, static_cast<zip_uint64_t>(main_entry->source_index), name, main_entry->name);
    parse_main_part(*parts);
    return parts;
}

}  // namespace quorvane
