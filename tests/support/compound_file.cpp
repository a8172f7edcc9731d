/*
 * Builds a compound file in memory as a header, one allocation table sector and a directory, each
 * a multiple of 512 bytes. The directory is made first, because its padded size decides how long
 * the chain in the table is. Numbers are written into the zero- or 0xFF-filled strings at fixed
 * offsets.
 */
#include "support/compound_file.h"

#include <cstdint>

namespace quorvane::testing {
namespace {

constexpr std::size_t kSectorSize = 512;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kTableSector = 0xFFFFFFFD;

// Writes the low `width` bytes of `value`, lowest first whatever the host's byte order. `bytes`
// does not grow, so it must already reach `at` + `width`.
void put(std::string& bytes, std::size_t at, std::uint64_t value, int width)
{
    for (int index = 0; index < width; ++index) {
        bytes[at + static_cast<std::size_t>(index)] = static_cast<char>((value >> (8 * index)) & 0xFF);
    }
}

std::string directory_entry(const std::string& name, int type)
{
    std::string entry(128, '\0');
    for (std::size_t index = 0; index < name.size(); ++index) {
        // Two bytes per character, so a name may have at most 31: the length at 0x40 comes next
        // and counts a closing zero, as in 2 * (3 + 1) = 8 for "abc".
        put(entry, 2 * index, static_cast<unsigned char>(name[index]), 2);
    }
    put(entry, 0x40, 2 * (name.size() + 1), 2);
    put(entry, 0x42, static_cast<std::uint64_t>(type), 1);
    return entry;
}

}  // namespace

std::string compound_file(const std::vector<std::string>& stream_names)
{
    std::string directory = directory_entry("Root Entry", 5);
    for (const std::string& name : stream_names) {
        directory += directory_entry(name, 2);
    }
    // Rounds up to whole sectors: the root and four names take 5 * 128 = 640 bytes, padded to
    // 1024, so two sectors.
    directory.resize((directory.size() + kSectorSize - 1) / kSectorSize * kSectorSize, '\0');
    const std::size_t directory_sectors = directory.size() / kSectorSize;

    std::string header(kSectorSize, '\0');
    header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put(header, 0x18, 0x3E, 2);
    put(header, 0x1A, 3, 2);
    put(header, 0x1C, 0xFFFE, 2);
    put(header, 0x1E, 9, 2);
    put(header, 0x20, 6, 2);
    put(header, 0x2C, 1, 4);
    put(header, 0x30, 1, 4);
    put(header, 0x38, 4096, 4);
    put(header, 0x3C, kEndOfChain, 4);
    put(header, 0x44, kEndOfChain, 4);
    put(header, 0x4C, 0, 4);
    for (std::size_t slot = 1; slot < 109; ++slot) {
        put(header, 0x4C + 4 * slot, kFree, 4);
    }

    // Sector 0 is the allocation table; the directory runs from sector 1 on.
    std::string table(kSectorSize, '\xFF');
    put(table, 0, kTableSector, 4);
    for (std::size_t sector = 1; sector <= directory_sectors; ++sector) {
        // With two directory sectors, slot 1 holds 2 and slot 2 ends the chain. The table has 128
        // slots, which limits the directory to 127 sectors.
        put(table, 4 * sector, sector == directory_sectors ? kEndOfChain : sector + 1, 4);
    }
    return header + table + directory;
}

}  // namespace quorvane::testing
