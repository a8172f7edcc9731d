/*
 * Turns the leading structures of a compound file, or the type string of an OpenDocument file,
 * into a message that says what the file is. For a compound file, entry_names follows the
 * directory's sector chain through the caller's reader and collects stream names, and
 * describe_compound_file picks the message from those names. Damaged input is not an error here: a
 * short read or a bad field just ends the collecting, and the message becomes the general one.
 */
#include "formats/package/foreign_file.h"

#include <set>
#include <vector>

#include "texts/package_messages.h"

namespace quorvane {
namespace {

constexpr std::string_view kCompoundMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kDirectoryEntrySize = 128;
// Sector numbers at and above this one mark the chain's end or free sectors.
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
// The header lists the first 109 sectors of the allocation table itself.
constexpr std::size_t kHeaderTableSectors = 109;
// Enough for the streams that tell the kinds apart, which writers put first.
constexpr int kMostDirectorySectors = 8;

// Little-endian: the bytes 01 02 00 00 give 0x0201, which is 513. The caller must make sure that
// four bytes stand at `at`.
std::uint32_t u32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int index = 3; index >= 0; --index) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(index)]);
    }
    return value;
}

std::uint16_t u16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The names of the directory entries, as far as the first few directory sectors reach. Names
// are UTF-16; the ones that matter are ASCII, so other characters are kept as '?'.
std::set<std::string> entry_names(const FileReader& read)
{
    const std::string header = read(0, kHeaderSize);
    std::set<std::string> names;
    if (header.size() < kHeaderSize) {
        return names;
    }
    // The header gives the sector size as a power of two: 9 means 512 bytes, 12 means 4096.
    // Refusing other values also keeps the shifts below within range.
    const unsigned shift = u16(header, 0x1E);
    if (shift != 9 && shift != 12) {
        return names;
    }
    const std::size_t sector_size = std::size_t{1} << shift;
    // The header takes the place of one sector, so sector 0 starts at 512 when the shift is 9. The
    // sum is made in 64 bits, as a large sector number would overflow 32.
    const auto sector_offset = [&](std::uint32_t sector) { return (std::uint64_t{sector} + 1) << shift; };
    // Looks up one link of the chain by reading just its four bytes. With 512-byte sectors, sector
    // 200 is entry 72 of the second table sector. A result above kLastRegularSector ends the
    // caller's loop.
    const auto next_sector = [&](std::uint32_t sector) -> std::uint32_t {
        const std::size_t per_sector = sector_size / 4;
        const std::size_t table_index = sector / per_sector;
        if (table_index >= kHeaderTableSectors) {
            return kLastRegularSector + 1;
        }
        const std::uint32_t table_sector = u32(header, 0x4C + 4 * table_index);
        const std::string table = read(sector_offset(table_sector) + 4 * (sector % per_sector), 4);
        return table.size() == 4 ? u32(table, 0) : kLastRegularSector + 1;
    };
    std::uint32_t sector = u32(header, 0x30);
    // The count also ends a chain that loops back on itself.
    for (int count = 0; count < kMostDirectorySectors && sector < kLastRegularSector; ++count) {
        const std::string directory = read(sector_offset(sector), sector_size);
        for (std::size_t at = 0; at + kDirectoryEntrySize <= directory.size(); at += kDirectoryEntrySize) {
            // The name field holds 64 bytes, so a larger stated length is cut to that and cannot
            // run into the entry's other fields.
            const std::size_t name_bytes = std::min<std::size_t>(u16(directory, at + 0x40), 64);
            std::string name;
            for (std::size_t unit = 0; unit + 2 <= name_bytes; unit += 2) {
                const std::uint16_t c = u16(directory, at + unit);
                if (c == 0) {
                    break;
                }
                name += c < 0x80 ? static_cast<char>(c) : '?';
            }
            if (!name.empty()) {
                names.insert(name);
            }
        }
        sector = next_sector(sector);
    }
    return names;
}

}  // namespace

bool is_compound_file(std::string_view head)
{
    return head.starts_with(kCompoundMagic);
}

std::string describe_compound_file(const FileReader& read, texts::PackageType kind)
{
    const std::set<std::string> names = entry_names(read);
    // Encryption is looked for first, so its message wins whatever other streams are present.
    if (names.contains("EncryptedPackage") || names.contains("EncryptionInfo")) {
        return texts::password_protected();
    }
    if (names.contains("WordDocument")) {
        return texts::foreign_file(texts::ForeignFile::WordDoc, kind);
    }
    if (names.contains("Workbook") || names.contains("Book")) {
        return texts::foreign_file(texts::ForeignFile::ExcelXls, kind);
    }
    return texts::foreign_file(texts::ForeignFile::Office97, kind);
}

std::optional<std::string> describe_opendocument(std::string_view mimetype, texts::PackageType kind)
{
    constexpr std::string_view kPrefix = "application/vnd.oasis.opendocument.";
    if (!mimetype.starts_with(kPrefix)) {
        return std::nullopt;
    }
    // The rest must match exactly: "text-template" gets the general OpenDocument message, not the
    // one for text.
    const std::string_view type = mimetype.substr(kPrefix.size());
    if (type == "spreadsheet") {
        return texts::foreign_file(texts::ForeignFile::OpenDocumentSpreadsheet, kind);
    }
    if (type == "text") {
        return texts::foreign_file(texts::ForeignFile::OpenDocumentText, kind);
    }
    return texts::foreign_file(texts::ForeignFile::OpenDocument, kind);
}

}  // namespace quorvane
