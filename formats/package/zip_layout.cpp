/*
 * Reads the records of an archive straight from its bytes and holds them against the entries the
 * caller states. find_directory tries end records until directory_at accepts one whose central
 * directory matches those entries; local_span then checks each local header and turns the entry
 * into a byte range, and the sorted ranges show any overlap. The first failed step ends the check.
 * Offsets and sizes come from the archive and may be any number, so they are compared with the
 * room left before anything is read through them.
 */
#include "formats/package/zip_layout.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "formats/package/part_name.h"
#include "formats/package/zip_records.h"
#include "texts/package_messages.h"

namespace quorvane {
namespace {

using namespace zip;

constexpr std::uint16_t kZip64ExtraId = 0x0001;
// The sizes and CRC-32 follow the data, and the local header may leave them zero.
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;
// A 32-bit size or offset with this value is a marker: the real number stands in the zip64 extra
// field.
constexpr std::uint32_t kInZip64 = 0xFFFFFFFF;

// Little-endian reads that fail instead of reading past the end.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

    // Compares with the room left instead of adding, since an offset near the top of 64 bits plus
    // a count could wrap round and pass.
    bool has(std::uint64_t offset, std::uint64_t count) const
    {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    // Goes from the last byte to the first, so the bytes 50 4B 05 06 give 0x06054B50. The range
    // must lie within the bytes; the callers here establish that beforehand.
    std::uint64_t read(std::uint64_t offset, int width) const
    {
        std::uint64_t value = 0;
        for (int index = width - 1; index >= 0; --index) {
            value = (value << 8) | static_cast<unsigned char>(bytes_[offset + static_cast<std::uint64_t>(index)]);
        }
        return value;
    }
    std::uint16_t u16(std::uint64_t offset) const { return static_cast<std::uint16_t>(read(offset, 2)); }
    std::uint32_t u32(std::uint64_t offset) const { return static_cast<std::uint32_t>(read(offset, 4)); }
    std::uint64_t u64(std::uint64_t offset) const { return read(offset, 8); }
    std::string_view view(std::uint64_t offset, std::uint64_t count) const { return bytes_.substr(offset, count); }
    std::uint64_t size() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

// The body of the first extra field with id `id` in the extra block at [offset, offset+length).
std::optional<std::string_view> extra_field(const Bytes& bytes, std::uint64_t offset, std::uint64_t length,
                                            std::uint16_t id)
{
    std::uint64_t at = offset;
    // Each field is a 2-byte id, a 2-byte body size and the body. In a block of 8 bytes a field
    // may state a body of up to 4; one that states 5 would run past the block, and the search ends
    // as if the id were absent.
    while (at + 4 <= offset + length) {
        const std::uint16_t field_id = bytes.u16(at);
        const std::uint16_t field_size = bytes.u16(at + 2);
        if (at + 4 + field_size > offset + length) {
            return std::nullopt;
        }
        if (field_id == id) {
            return bytes.view(at + 4, field_size);
        }
        at += 4 + field_size;
    }
    return std::nullopt;
}

// Takes the next 8-byte value of a zip64 extra field for each 32-bit field that says it is
// there, in the order the format lists them.
class Zip64Values {
public:
    explicit Zip64Values(std::optional<std::string_view> field) : field_(field.value_or("")) {}

    // Leaves an unmarked value alone and uses up nothing for it, so calls must follow the order of
    // the format: when just the second of two values is marked, its number is the first 8 bytes of
    // the field. False means a marked value has no 8 bytes left to take.
    bool take(std::uint64_t& value)
    {
        if (value != kInZip64) {
            return true;
        }
        if (field_.size() < used_ + 8) {
            return false;
        }
        value = Bytes(field_).u64(used_);
        used_ += 8;
        return true;
    }

private:
    std::string_view field_;
    std::size_t used_ = 0;
};

struct DirectoryEntry {
    StatedZipEntry stated;
    std::uint64_t local_offset = 0;
};

// The offset is kept along with the entries because local_span uses it as the upper limit for
// headers and data.
struct Directory {
    std::uint64_t offset = 0;
    std::vector<DirectoryEntry> entries;
};

// The local header's offset is left out, as a stated entry carries none.
bool same_entry(const StatedZipEntry& a, const StatedZipEntry& b)
{
    return a.raw_name == b.raw_name && a.method == b.method && a.crc32 == b.crc32 &&
        a.compressed_size == b.compressed_size && a.size == b.size;
}

// The central directory that the end record at `end` describes, when it holds exactly the
// entries in `stated`.
std::optional<Directory> directory_at(const Bytes& bytes, std::uint64_t end, std::span<const StatedZipEntry> stated)
{
    std::uint64_t count = bytes.u16(end + 10);
    std::uint64_t directory_size = bytes.u32(end + 12);
    std::uint64_t directory_offset = bytes.u32(end + 16);
    // Whatever follows the central directory (the end records) bounds it.
    std::uint64_t directory_limit = end;
    // A zip64 locator, when there is one, stands directly before the end record and gives the
    // position of the zip64 end record. The count, size and offset read above are then replaced by
    // the 64-bit ones, whether or not they held markers.
    if (end >= kZip64LocatorSize && bytes.u32(end - kZip64LocatorSize) == kZip64LocatorSignature) {
        const std::uint64_t zip64_end = bytes.u64(end - kZip64LocatorSize + 8);
        // has() must come first: the position is an arbitrary 64-bit number, and only after that
        // test can the sum behind it not wrap.
        if (!bytes.has(zip64_end, kZip64EndSize) || zip64_end + kZip64EndSize > end - kZip64LocatorSize ||
            bytes.u32(zip64_end) != kZip64EndSignature) {
            return std::nullopt;
        }
        count = bytes.u64(zip64_end + 32);
        directory_size = bytes.u64(zip64_end + 40);
        directory_offset = bytes.u64(zip64_end + 48);
        directory_limit = zip64_end;
    }
    // Once the counts agree, the loop below can pair each record with the stated entry at the same
    // place.
    if (count != stated.size() || directory_offset > directory_limit ||
        directory_size > directory_limit - directory_offset) {
        return std::nullopt;
    }

    Directory directory{directory_offset, {}};
    directory.entries.reserve(stated.size());
    std::uint64_t at = directory_offset;
    const std::uint64_t directory_end = directory_offset + directory_size;
    for (const StatedZipEntry& expected : stated) {
        if (at + kCentralHeaderSize > directory_end || bytes.u32(at) != kCentralHeaderSignature) {
            return std::nullopt;
        }
        const std::uint64_t name_size = bytes.u16(at + 28);
        const std::uint64_t extra_size = bytes.u16(at + 30);
        const std::uint64_t comment_size = bytes.u16(at + 32);
        // The three lengths are 16-bit each, so this sum stays far from overflowing.
        const std::uint64_t next = at + kCentralHeaderSize + name_size + extra_size + comment_size;
        if (next > directory_end) {
            return std::nullopt;
        }
        DirectoryEntry entry;
        entry.stated.raw_name = std::string(bytes.view(at + kCentralHeaderSize, name_size));
        entry.stated.method = bytes.u16(at + 10);
        entry.stated.crc32 = bytes.u32(at + 16);
        entry.stated.compressed_size = bytes.u32(at + 20);
        entry.stated.size = bytes.u32(at + 24);
        entry.local_offset = bytes.u32(at + 42);
        Zip64Values zip64(extra_field(bytes, at + kCentralHeaderSize + name_size, extra_size, kZip64ExtraId));
        // Size, compressed size, offset is the order of the zip64 field. The values must be taken
        // before the comparison, or a marker would be compared with a real size.
        if (!zip64.take(entry.stated.size) || !zip64.take(entry.stated.compressed_size) ||
            !zip64.take(entry.local_offset) || !same_entry(entry.stated, expected)) {
            return std::nullopt;
        }
        directory.entries.push_back(std::move(entry));
        at = next;
    }
    return directory;
}

// The central directory of the archive: end records are tried from the last one backwards,
// as a comment may hold bytes that look like one.
std::optional<Directory> find_directory(const Bytes& bytes, std::span<const StatedZipEntry> stated)
{
    if (bytes.size() < kEndSize) {
        return std::nullopt;
    }
    const std::uint64_t last = bytes.size() - kEndSize;
    // The length of an archive comment is a 16-bit field, so the end record begins at most 65535
    // bytes before the last place it could. For an archive of 100000 bytes, last is 99978 and
    // first is 34443.
    const std::uint64_t first = last > 0xFFFF ? last - 0xFFFF : 0;
    // The decrement sits in the condition so that offset 0 is tried too without the unsigned
    // counter wrapping; the body sees last down to first, both included.
    for (std::uint64_t end = last + 1; end-- > first;) {
        if (bytes.u32(end) == kEndSignature) {
            // A signature whose directory does not match is passed over, and the search goes on
            // towards the front.
            if (auto directory = directory_at(bytes, end, stated)) {
                return directory;
            }
        }
    }
    return std::nullopt;
}

// A half-open byte range. It carries the entry's index because sorting by position loses the
// stored order.
struct Span {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::size_t entry = 0;
};

ZipLayoutFault entry_fault(std::size_t entry, std::string cause)
{
    return {entry, std::move(cause)};
}

// Checks one entry's local header against its central directory record and gives the bytes
// its header and data take up.
std::variant<Span, ZipLayoutFault> local_span(const Bytes& bytes, const Directory& directory, std::size_t index)
{
    const DirectoryEntry& entry = directory.entries[index];
    const std::uint64_t at = entry.local_offset;
    // The whole fixed header must lie before the central directory; this makes the fixed-field
    // reads below stay in range.
    if (at > directory.offset || directory.offset - at < kLocalHeaderSize) {
        return entry_fault(index, texts::zip_fault(texts::ZipFault::HeaderBeyondEntries));
    }
    if (bytes.u32(at) != kLocalHeaderSignature) {
        return entry_fault(index, texts::zip_fault(texts::ZipFault::HeaderMissing));
    }
    const std::uint16_t flags = bytes.u16(at + 6);
    const std::uint64_t name_size = bytes.u16(at + 26);
    const std::uint64_t extra_size = bytes.u16(at + 28);
    const std::uint64_t data = at + kLocalHeaderSize + name_size + extra_size;
    // The lengths come from the local header itself, as its extra field may differ from the
    // central one. The name is read only after this test has shown that it ends before the
    // directory.
    if (data > directory.offset || directory.offset - data < entry.stated.compressed_size) {
        return entry_fault(index, texts::zip_fault(texts::ZipFault::DataIntoDirectory));
    }
    if (bytes.view(at + kLocalHeaderSize, name_size) != entry.stated.raw_name) {
        return entry_fault(index, texts::zip_fault(texts::ZipFault::HeaderNamesAnother));
    }
    if (bytes.u16(at + 8) != entry.stated.method) {
        return entry_fault(index, texts::zip_fault(texts::ZipFault::HeaderOtherMethod));
    }
    // With the flag set, the CRC-32 and sizes here are not compared; the data's extent still comes
    // from the central directory.
    if ((flags & kDataDescriptorFlag) == 0) {
        std::uint64_t compressed_size = bytes.u32(at + 18);
        std::uint64_t size = bytes.u32(at + 22);
        // A local zip64 field holds the unpacked size first, then the packed one.
        Zip64Values zip64(extra_field(bytes, at + kLocalHeaderSize + name_size, extra_size, kZip64ExtraId));
        if (bytes.u32(at + 14) != entry.stated.crc32 || !zip64.take(size) || !zip64.take(compressed_size) ||
            compressed_size != entry.stated.compressed_size || size != entry.stated.size) {
            return entry_fault(index, texts::zip_fault(texts::ZipFault::HeaderOtherCrcOrSize));
        }
    }
    // The range ends with the packed data, so a data descriptor behind it is not counted.
    return Span{at, data + entry.stated.compressed_size, index};
}

}  // namespace

std::optional<ZipLayoutFault> find_zip_layout_fault(std::string_view archive, std::span<const StatedZipEntry> stated)
{
    const Bytes bytes(archive);
    const auto directory = find_directory(bytes, stated);
    if (!directory) {
        return ZipLayoutFault{std::nullopt, texts::zip_fault(texts::ZipFault::DirectoryUnreadable)};
    }
    std::vector<Span> spans;
    spans.reserve(directory->entries.size());
    for (std::size_t index = 0; index < directory->entries.size(); ++index) {
        auto span = local_span(bytes, *directory, index);
        if (auto* fault = std::get_if<ZipLayoutFault>(&span)) {
            return std::move(*fault);
        }
        spans.push_back(std::get<Span>(span));
    }
    // Entries that share bytes would let a small archive unpack the same data many times over.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    // Neighbours suffice: when each range begins at or after the end of the one before, no pair
    // further apart can share bytes. Ranges 0 to 50 and 50 to 90 pass, 0 to 50 and 40 to 90 do
    // not.
    for (std::size_t index = 1; index < spans.size(); ++index) {
        if (spans[index].begin < spans[index - 1].end) {
            const std::size_t earlier = spans[index - 1].entry;
            // The fault goes to the entry later in stored order and its cause names the earlier
            // one, whichever of them comes first in the bytes.
            return entry_fault(
                std::max(earlier, spans[index].entry),
                texts::entry_overlaps(part_name_of_entry(stated[std::min(earlier, spans[index].entry)].raw_name)));
        }
    }
    return std::nullopt;
}

}  // namespace quorvane
