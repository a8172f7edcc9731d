/*
 * Builds a zip package in memory, without zip64 records, from entries added one after another.
 * Each adding method has start_entry write a local header with zeros for what is not known yet,
 * appends the data, and has add_entry fill those zeros and put the matching record into a separate
 * central directory buffer. finish joins the two buffers, closes them with the end record and
 * empties the writer. Time stamps are fixed, so they do not vary between runs. What passes the
 * format's limits is refused with a PackageBuildError.
 */
#include "formats/package/zip_writer.h"

#include <libdeflate.h>

#include <array>
#include <limits>
#include <memory>
#include <new>

#include "formats/errors.h"
#include "formats/package/zip_records.h"
#include "texts/package_messages.h"

namespace quorvane {
namespace {

using zip::kCentralHeaderSignature;
using zip::kCentralHeaderSize;
using zip::kDeflated;
using zip::kEndSignature;
using zip::kEndSize;
using zip::kLocalHeaderSignature;
using zip::kLocalHeaderSize;
using zip::kMaxSize;
constexpr std::uint16_t kVersionNeeded = 20;
// Unix, zip 2.0: readers take the external attributes below as Unix modes.
constexpr std::uint16_t kVersionMadeBy = 3 << 8 | 20;
// The Unix mode sits in the upper 16 bits: a regular file, rw-r--r--.
constexpr std::uint32_t kFileAttributes = 0100644u << 16;
// A directory with rwxr-xr-x; 0x10 in the lower half is the MS-DOS directory bit, for readers that
// go by that instead.
constexpr std::uint32_t kFolderAttributes = (040755u << 16) | 0x10;
// The name is UTF-8.
constexpr std::uint16_t kUtf8NameFlag = 1 << 11;
// 1980-01-01 00:00 in MS-DOS form.
constexpr std::uint16_t kFixedTime = 0;
// The day takes bits 0 to 4, the month starts at bit 5 and the years since 1980 at bit 9, so 33 is
// day 1 of month 1 in year 0.
constexpr std::uint16_t kFixedDate = 1 << 5 | 1;
// The end record counts entries in 16 bits.
constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint16_t>::max();

// The fixed fields of a record, little-endian, gathered for one append: a package has a few
// of them for every entry.
template <std::size_t Size> class Fields {
public:
    // Nothing checks filled_ against Size: the calls of a chain must add up to the record's size,
    // as the 30, 46 and 22 bytes of the chains below do.
    Fields& u16(std::uint16_t value)
    {
        bytes_[filled_] = static_cast<char>(value & 0xFF);
        bytes_[filled_ + 1] = static_cast<char>(value >> 8);
        filled_ += 2;
        return *this;
    }
    Fields& u32(std::uint32_t value)
    {
        u16(static_cast<std::uint16_t>(value & 0xFFFF));
        return u16(static_cast<std::uint16_t>(value >> 16));
    }
    void append_to(std::string& out) const { out.append(bytes_.data(), Size); }

private:
    std::array<char, Size> bytes_{};
    std::size_t filled_ = 0;
};

// Both headers of an entry take their flags from here, so they agree; a plain ASCII name needs no
// flag.
std::uint16_t name_flags(std::string_view name)
{
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return kUtf8NameFlag;
        }
    }
    return 0;
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// A compressor holds some hundreds of kilobytes of tables: each thread keeps one per level
// instead of setting one up for every package.
libdeflate_compressor& compressor_for(int level)
{
    // Levels 0 to 12 index the array directly, so callers must keep to that range. add_deflated
    // tests it; deflated passes its level on unchecked.
    constexpr int kLevels = 13;
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressors[kLevels];
    auto& compressor = compressors[level];
    if (!compressor) {
        compressor.reset(libdeflate_alloc_compressor(level));
        if (!compressor) {
            throw std::bad_alloc();
        }
    }
    return *compressor;
}

// Appends `content` deflated at `level` to `out`; how many bytes that took, 0 when deflate
// found no room.
std::size_t append_deflated(std::string& out, std::string_view content, int level)
{
    libdeflate_compressor& compressor = compressor_for(level);
    const std::size_t at = out.size();
    const std::size_t bound = libdeflate_deflate_compress_bound(&compressor, content.size());
    // Grows the string to the worst case, lets the compressor write straight into it, then cuts it
    // back to what was used. Bytes before `at` stay as they were.
    out.resize(at + bound);
    const std::size_t compressed =
        libdeflate_deflate_compress(&compressor, content.data(), content.size(), out.data() + at, bound);
    out.resize(at + compressed);
    return compressed;
}

}  // namespace

// Gives a bare deflate stream, with no zip header around it. Even empty content yields some bytes,
// which is why a length of 0 can stand for failure.
std::string deflated(std::string_view content, int level)
{
    std::string out;
    append_deflated(out, content, level);
    return out;
}

ZipWriter::ZipWriter(std::string package_name, std::size_t expected_size) : package_name_(std::move(package_name))
{
    bytes_.reserve(expected_size);
}

// A free function, so that ZipFrame reports its refusals in the same form as the writer.
void refuse_package(std::string_view package_name, std::string_view name, std::string_view cause)
{
    throw PackageBuildError(texts::package_not_built(package_name, name, cause));
}

void ZipWriter::refuse(std::string_view name, std::string_view cause) const
{
    refuse_package(package_name_, name, cause);
}

// Returns where the local header begins, for add_entry to patch. The entry does not count until
// add_entry has run, as the directory record and entry_count_ are its work.
std::size_t ZipWriter::start_entry(std::string_view name)
{
    if (entry_count_ == kMaxEntries) {
        refuse(name, texts::zip_fault(texts::ZipFault::TooManyEntries));
    }
    // The name's length is a 16-bit field in both headers.
    if (name.empty() || name.size() > std::numeric_limits<std::uint16_t>::max()) {
        refuse(name, texts::zip_fault(texts::ZipFault::NoNameAZipHolds));
    }
    const std::size_t offset = bytes_.size();
    if (offset > kMaxSize) {
        refuse(name, texts::zip_fault(texts::ZipFault::PackageOver4GiB));
    }
    Fields<kLocalHeaderSize>()
        .u32(kLocalHeaderSignature)
        .u16(kVersionNeeded)
        .u16(name_flags(name))
        .u16(0)  // method
        .u16(kFixedTime)
        .u16(kFixedDate)
        .u32(0)  // CRC-32
        .u32(0)  // compressed size
        .u32(0)  // size
        .u16(static_cast<std::uint16_t>(name.size()))
        .u16(0)  // extra field length
        .append_to(bytes_);
    bytes_.append(name);
    return offset;
}

// Must follow start_entry and the entry's data. The header is given as an offset, not a pointer,
// because appending the data may have moved the buffer. The name must be the one start_entry got,
// since its length and flags are written again here.
void ZipWriter::add_entry(std::string_view name, std::uint16_t method, std::uint32_t crc32, std::uint64_t size,
                          std::uint64_t compressed_size, std::size_t header_offset)
{
    if (size > kMaxSize || compressed_size > kMaxSize) {
        refuse(name, texts::zip_fault(texts::ZipFault::EntryOver4GiB));
    }
    zip::patch16(bytes_, header_offset + zip::kLocalMethodAt, method);
    zip::patch32(bytes_, header_offset + zip::kLocalCrcAt, crc32);
    zip::patch32(bytes_, header_offset + zip::kLocalCrcAt + 4, static_cast<std::uint32_t>(compressed_size));
    zip::patch32(bytes_, header_offset + zip::kLocalCrcAt + 8, static_cast<std::uint32_t>(size));

    Fields<kCentralHeaderSize>()
        .u32(kCentralHeaderSignature)
        .u16(kVersionMadeBy)
        .u16(kVersionNeeded)
        .u16(name_flags(name))
        .u16(method)
        .u16(kFixedTime)
        .u16(kFixedDate)
        .u32(crc32)
        .u32(static_cast<std::uint32_t>(compressed_size))
        .u32(static_cast<std::uint32_t>(size))
        .u16(static_cast<std::uint16_t>(name.size()))
        .u16(0)  // extra field length
        .u16(0)  // comment length
        .u16(0)  // disk number
        .u16(0)  // internal attributes
        .u32(name.ends_with('/') ? kFolderAttributes : kFileAttributes)
        .u32(static_cast<std::uint32_t>(header_offset))
        .append_to(directory_);
    directory_.append(name);
    ++entry_count_;
}

void ZipWriter::add_deflated(std::string_view name, std::string_view content, int level)
{
    // Tested before start_entry, so a refusal here leaves the buffers untouched.
    if (level < 0 || level > 12) {
        refuse(name, texts::zip_fault(texts::ZipFault::NoSuchLevel));
    }
    if (content.size() > kMaxSize) {
        refuse(name, texts::zip_fault(texts::ZipFault::EntryOver4GiB));
    }
    const std::size_t header = start_entry(name);
    const std::size_t compressed = append_deflated(bytes_, content, level);
    if (compressed == 0) {
        refuse(name, texts::zip_fault(texts::ZipFault::DeflateWithoutRoom));
    }
    // The CRC-32 is taken over the unpacked content, not over the deflated bytes.
    const auto crc32 = static_cast<std::uint32_t>(libdeflate_crc32(0, content.data(), content.size()));
    add_entry(name, kDeflated, crc32, content.size(), compressed, header);
}

// Takes the bytes as already packed: method, CRC-32 and size go into the headers as given, without
// being compared with the bytes. Given no bytes, this makes the open entry a ZipFrame fills.
void ZipWriter::add_copied(const StoredEntry& entry)
{
    const std::size_t header = start_entry(entry.name);
    bytes_.append(entry.compressed);
    add_entry(entry.name, entry.method, entry.crc32, entry.size, entry.compressed.size(), header);
}

// No slash is added: the name must end in one for add_entry to write folder attributes.
void ZipWriter::add_folder(std::string_view name)
{
    const std::size_t header = start_entry(name);
    add_entry(name, 0, 0, 0, 0, header);
}

std::string ZipWriter::finish()
{
    const std::size_t directory_offset = bytes_.size();
    // The first test keeps the subtraction from wrapping; together they keep the directory's
    // offset and end within 32 bits.
    if (directory_offset > kMaxSize || directory_.size() > kMaxSize - directory_offset) {
        refuse("central directory", texts::zip_fault(texts::ZipFault::PackageOver4GiB));
    }
    bytes_.reserve(bytes_.size() + directory_.size() + kEndSize);
    bytes_.append(directory_);
    Fields<kEndSize>()
        .u32(kEndSignature)
        .u16(0)  // this disk
        .u16(0)  // disk of the central directory
        .u16(static_cast<std::uint16_t>(entry_count_))
        .u16(static_cast<std::uint16_t>(entry_count_))
        .u32(static_cast<std::uint32_t>(directory_.size()))
        .u32(static_cast<std::uint32_t>(directory_offset))
        .u16(0)  // comment length
        .append_to(bytes_);
    std::string package = std::move(bytes_);
    // A moved-from string has no specified content, so it is cleared for the next package, which
    // would start at offset 0 under the same package name.
    bytes_.clear();
    directory_.clear();
    entry_count_ = 0;
    return package;
}

}  // namespace quorvane
