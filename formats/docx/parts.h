// What a DocxDocument holds: the package it came from, its parts in package order, and the
// parsed main document part. Only the main part is parsed up front; the styles part is parsed
// on first use. Same thread rules as DocxDocument.
#pragma once

#include <pugixml.hpp>
#include <zip.h>

#include "formats/package/package.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::docx {

struct DocxParts {
    // One part of the package, in the order the package stores them.
    struct Entry {
        std::string name;
        // Index in `archive` when the part is copied from there as it is stored.
        zip_int64_t source_index = -1;
        // The part's content when it does not come from `archive`.
        std::string bytes;
        bool is_main = false;
    };

    DocxParts() = default;
    DocxParts(const DocxParts&) = delete;
    DocxParts& operator=(const DocxParts&) = delete;

    // The part's content, from the source package or from memory; nullopt when there is no
    // such part. Throws DamagedPackageError when it cannot be read.
    std::optional<std::string> read_part(std::string_view part_name) const;

    // The style id of the table style whose name is `style_name`. Throws StyleNotFoundError.
    std::string table_style_id(std::string_view style_name);

    // Names the document in failure messages: its path, or what stands for a new document.
    std::string name;
    // The package the document was read from, none for a new document; `archive` is its zip.
    std::optional<Package> package;
    zip_t* archive = nullptr;
    std::vector<Entry> entries;
    std::string main_part;
    // The main part's text, which `document` is parsed in place from.
    std::string document_buffer;
    pugi::xml_document document;
    // The main part is written back in the encoding it was read in, which its declaration names.
    pugi::xml_encoding document_encoding = pugi::encoding_utf8;
    pugi::xml_node body;
    std::unique_ptr<pugi::xml_document> styles;
};

// Reads a package, parsing its main document part. Throws NotAPackageError or
// DamagedPackageError naming `name`.
std::unique_ptr<DocxParts> read_docx_package(std::string bytes, const std::string& name);

// A new document built in code: see blank.cpp for what it holds.
std::unique_ptr<DocxParts> blank_docx_package();

// The package with the main part serialised from `parts.document` and every other part as
// it was.
std::string write_docx_package(const DocxParts& parts);

// Parses the main document part from `parts.document_buffer` into `parts.document` and finds
// its body. Throws DamagedPackageError.
void parse_main_part(DocxParts& parts);

}  // namespace quorvane::docx
