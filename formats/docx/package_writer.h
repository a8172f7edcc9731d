// Writing a .docx package: the main part from its text, every other part copied as the
// source package stores it, compressed bytes and all (or, for the writer of many packages,
// its markup deflated anew where that is smaller). Same thread rules as DocxDocument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/docx/parts.h"
#include "formats/package/zip_frame.h"

namespace quorvane::docx {

// The main part's text as it is saved: in the encoding it was read in, with no indentation.
std::string main_part_text(const DocxParts& parts);

// Appends `node` to `out` as a UTF-8 main part prints it. main_part_text is the reference: the
// two agree only as long as both print raw, with the same flags; a template whose places do
// not print here as they stand in main_part_text is not spliced (PreparedTemplate's guard).
void append_node_text(pugi::xml_node node, std::string& out);

// Every part of `parts` but the main one, read once as stored, so that any number of
// packages can be written around new main parts without reading the source again.
class DocxPackageWriter {
public:
    // How the markup parts (.xml, .rels) other than the main one are kept: as the source
    // stores them, or deflated anew when that makes them smaller, for a writer that writes
    // many packages. Other parts, such as pictures, are always kept as stored.
    enum class StoredMarkup { AsStored, Smallest };

    // Throws Error naming the document when a part cannot be read as stored.
    explicit DocxPackageWriter(const DocxParts& parts, StoredMarkup markup = StoredMarkup::AsStored);

    // The package with `main_part` (already in its encoding) as the main part.
    // Throws Error when it cannot be built.
    std::string write(std::string_view main_part) const;
    // The package with its main part left empty, for many packages that differ only there.
    // Throws Error when it cannot be built.
    ZipFrame frame() const;

private:
    // Writes every part, calling add_main(zip, name) for the main part.
    template <typename AddMain> std::string write_with(std::size_t main_size, AddMain&& add_main) const;

    struct Part {
        enum class Kind { Folder, Main, Stored, Fresh } kind;
        std::string name;
        std::uint16_t method = 0;
        std::uint32_t crc32 = 0;
        std::uint64_t size = 0;
        // Stored: the compressed bytes; fresh: the part's content, compressed on writing.
        std::string bytes;
    };

    std::string name_;
    std::vector<Part> parts_;
    std::size_t stored_bytes_ = 0;
};

}  // namespace quorvane::docx
