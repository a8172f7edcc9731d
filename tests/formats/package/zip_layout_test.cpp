/*
 * Checks that find_zip_layout_fault compares an archive's bytes with a list of stated entries and
 * returns a fault when they disagree. Archives come from the raw zip helper or from zip64_archive,
 * which writes each field by hand, and the stated list is derived from the same entries. A test
 * then changes a few bytes at a known offset, or one item of the list, so a fault can be traced to
 * that change. A fault carries a cause and, where one entry is to blame, that entry's index.
 */
#include "formats/package/zip_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/raw_zip.h"

namespace quorvane {
namespace {

using testing::RawEntry;

std::vector<RawEntry> two_entries()
{
    return {testing::deflated_entry("a.xml", "<a>first</a>"), testing::deflated_entry("b/c.xml", "<c>second</c>")};
}

std::vector<StatedZipEntry> stated_of(const std::vector<RawEntry>& entries)
{
    std::vector<StatedZipEntry> stated;
    for (const RawEntry& entry : entries) {
        // A stated_stored_size, when set, is used in place of the real length of the stored bytes.
        stated.push_back({entry.name, static_cast<std::uint16_t>(entry.deflated ? 8 : 0), entry.crc32,
                          entry.stated_stored_size.value_or(static_cast<std::uint32_t>(entry.stored.size())),
                          entry.size});
    }
    return stated;
}

// `value` little-endian in `width` bytes; bytes beyond its eight are zero.
void put(std::string& out, std::uint64_t value, int width)
{
    for (int index = 0; index < width; ++index) {
        // Shifting a 64-bit value by 64 or more is undefined, hence the test on index. For
        // example, 0x0800 in width 2 appends 00 08, and 0 in width 10 appends ten zero bytes.
        out += static_cast<char>(index < 8 ? (value >> (8 * index)) & 0xFF : 0);
    }
}

// One stored entry whose sizes and offset sit in zip64 fields, with zip64 end records.
std::string zip64_archive(const std::string& name, const std::string& content, std::uint32_t crc)
{
    std::string local_extra;
    put(local_extra, 0x0001, 2);
    // 16 is the length of the two 8-byte sizes that follow; with the id and this length the local
    // extra field takes 20 bytes.
    put(local_extra, 16, 2);
    put(local_extra, content.size(), 8);
    put(local_extra, content.size(), 8);
    std::string out;
    put(out, 0x04034b50, 4);
    put(out, 45, 2);
    put(out, 0x0800, 2);
    put(out, 0, 2);
    put(out, 0, 4);
    put(out, crc, 4);
    // All ones in a 32-bit size tells a reader to take the real value from the zip64 extra field.
    put(out, 0xFFFFFFFF, 4);
    put(out, 0xFFFFFFFF, 4);
    put(out, name.size(), 2);
    put(out, local_extra.size(), 2);
    out += name + local_extra + content;

    std::string central_extra;
    put(central_extra, 0x0001, 2);
    // 24 here, not 16, because the central field also holds the 8-byte local header offset, which
    // is 0 for the archive's first entry.
    put(central_extra, 24, 2);
    put(central_extra, content.size(), 8);
    put(central_extra, content.size(), 8);
    put(central_extra, 0, 8);
    // Must be taken before the central record is appended. For "big.xml" holding "<zip64/>" it is
    // 30 + 7 + 20 + 8 = 65.
    const std::uint64_t directory_offset = out.size();
    put(out, 0x02014b50, 4);
    put(out, 45, 2);
    put(out, 45, 2);
    put(out, 0x0800, 2);
    put(out, 0, 2);
    put(out, 0, 4);
    put(out, crc, 4);
    put(out, 0xFFFFFFFF, 4);
    put(out, 0xFFFFFFFF, 4);
    put(out, name.size(), 2);
    put(out, central_extra.size(), 2);
    // No comment, disk 0, no attributes.
    put(out, 0, 10);
    put(out, 0xFFFFFFFF, 4);
    out += name + central_extra;
    const std::uint64_t directory_size = out.size() - directory_offset;

    const std::uint64_t zip64_end = out.size();
    put(out, 0x06064b50, 4);
    // Counts the bytes of this record after the length field itself: 2 + 2 + 8 + 8 + 8 + 8 + 8 =
    // 44. A field added below must be added here too.
    put(out, 44, 8);
    put(out, 45, 2);
    put(out, 45, 2);
    put(out, 0, 8);
    put(out, 1, 8);
    put(out, 1, 8);
    put(out, directory_size, 8);
    put(out, directory_offset, 8);
    put(out, 0x07064b50, 4);
    put(out, 0, 4);
    put(out, zip64_end, 8);
    put(out, 1, 4);
    put(out, 0x06054b50, 4);
    put(out, 0, 4);
    // The plain end record has its counts, size and offset all at their maximum, which sends a
    // reader through the locator to the zip64 end record.
    put(out, 0xFFFF, 2);
    put(out, 0xFFFF, 2);
    put(out, 0xFFFFFFFF, 4);
    put(out, 0xFFFFFFFF, 4);
    put(out, 0, 2);
    return out;
}

TEST(ZipLayout, SoundArchiveHasNoFault)
{
    const auto entries = two_entries();
    EXPECT_FALSE(find_zip_layout_fault(testing::make_raw_zip(entries), stated_of(entries)));
}

TEST(ZipLayout, CommentThatLooksLikeAnEndRecordIsPassedOver)
{
    const auto entries = two_entries();
    std::string archive = testing::make_raw_zip(entries);
    // The signature and 18 filler bytes make 22, the length of an end record. Read as one, it
    // would state a comment of 0x7F7F, or 32,639 bytes, while just the 4 of "tail" follow.
    const std::string comment = std::string("PK\x05\x06", 4) + std::string(18, '\x7F') + "tail";
    // The real end record closes the archive, and its last two bytes are the comment length. The
    // comment is 26 bytes long, so setting the low byte is enough.
    archive[archive.size() - 2] = static_cast<char>(comment.size());
    archive += comment;

    EXPECT_FALSE(find_zip_layout_fault(archive, stated_of(entries)));
}

TEST(ZipLayout, DirectoryOtherThanTheStatedEntriesIsAFaultOfTheArchive)
{
    const auto entries = two_entries();
    const std::string archive = testing::make_raw_zip(entries);
    // One list lacks an entry and the other differs by a single CRC-32 bit. Both blame the archive
    // as a whole, so the fault names no entry.
    auto fewer = stated_of(entries);
    fewer.pop_back();
    auto other_crc = stated_of(entries);
    other_crc[1].crc32 ^= 1;

    for (const auto& stated : {fewer, other_crc}) {
        const auto fault = find_zip_layout_fault(archive, stated);
        ASSERT_TRUE(fault);
        EXPECT_FALSE(fault->entry);
        EXPECT_EQ(fault->cause, "the central directory cannot be read");
    }
    EXPECT_TRUE(find_zip_layout_fault(archive.substr(0, archive.size() - 1), stated_of(entries)));
}

TEST(ZipLayout, LocalHeaderOffsetBeyondTheEntriesIsAFault)
{
    const auto entries = two_entries();
    std::string archive = testing::make_raw_zip(entries);
    // The second record's local header offset, 42 bytes into it, points at the directory itself.
    const std::size_t directory = archive.find("PK\x01\x02");
    const std::size_t second = archive.find("PK\x01\x02", directory + 4);
    archive[second + 42] = static_cast<char>(directory & 0xFF);
    archive[second + 43] = static_cast<char>((directory >> 8) & 0xFF);

    const auto fault = find_zip_layout_fault(archive, stated_of(entries));
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->entry, 1u);
    EXPECT_EQ(fault->cause, "the entry's local header lies beyond the archive's entries");
}

TEST(ZipLayout, Zip64FieldsAreRead)
{
    const std::string content = "<zip64/>";
    const std::uint32_t crc = testing::deflated_entry("x", content).crc32;
    const std::vector<StatedZipEntry> stated{{"big.xml", 0, crc, content.size(), content.size()}};

    EXPECT_FALSE(find_zip_layout_fault(zip64_archive("big.xml", content, crc), stated));

    std::string lying = zip64_archive("big.xml", content, crc);
    // The local zip64 field's unpacked size, after the 30-byte header, the name and the field's id and size.
    lying[30 + 7 + 4] = 9;
    const auto fault = find_zip_layout_fault(lying, stated);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->cause, "the entry's local header states another CRC-32 or size");
}

}  // namespace
}  // namespace quorvane
