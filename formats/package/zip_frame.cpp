#include "formats/package/zip_frame.h"

#include <limits>
#include <stdexcept>

#include "formats/package/zip_records.h"
#include "formats/package/zip_writer.h"

namespace quorvane {
namespace {

constexpr std::uint64_t kMaxSize = std::numeric_limits<std::uint32_t>::max();

std::uint32_t read16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t read32(std::string_view bytes, std::size_t at)
{
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

void patch16(std::string& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

void patch32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    patch16(bytes, at, value & 0xFFFF);
    patch16(bytes, at + 2, value >> 16);
}

// The fields the frame reads and patches, as offsets into their records.
constexpr std::size_t kLocalMethod = 8;
constexpr std::size_t kLocalCrc = 14;
constexpr std::size_t kLocalNameLength = 26;
constexpr std::size_t kCentralMethod = 10;
constexpr std::size_t kCentralCrc = 16;
constexpr std::size_t kCentralNameLength = 28;
constexpr std::size_t kCentralOffset = 42;
constexpr std::size_t kEndCount = 10;
constexpr std::size_t kEndDirectorySize = 12;
constexpr std::size_t kEndDirectoryOffset = 16;

}  // namespace

ZipFrame::ZipFrame(std::string package, std::size_t open_entry, std::string package_name)
    : package_(std::move(package)), package_name_(std::move(package_name))
{
    // The writer's package: no comment, no extra fields, and the entries' local headers in the
    // order of the central directory.
    const std::string_view bytes(package_);
    if (bytes.size() < zip::kEndSize || read32(bytes, bytes.size() - zip::kEndSize) != zip::kEndSignature) {
        throw std::invalid_argument("no package as the zip writer writes it");
    }
    const std::size_t end = bytes.size() - zip::kEndSize;
    const std::size_t count = read16(bytes, end + kEndCount);
    directory_ = read32(bytes, end + kEndDirectoryOffset);
    directory_size_ = read32(bytes, end + kEndDirectorySize);
    if (open_entry >= count) {
        throw std::invalid_argument("the package has no such entry");
    }
    std::size_t at = directory_;
    for (std::size_t entry = 0; entry < count; ++entry) {
        const std::size_t name_length = read16(bytes, at + kCentralNameLength);
        const std::string_view name = bytes.substr(at + zip::kCentralHeaderSize, name_length);
        const std::size_t header = read32(bytes, at + kCentralOffset);
        if (entry == open_entry) {
            open_name_ = name;
            open_header_ = header;
            open_data_ = header + zip::kLocalHeaderSize + read16(bytes, header + kLocalNameLength);
            open_central_header_ = at;
        } else if (entry > open_entry) {
            moved_.push_back({std::string(name), header, at + kCentralOffset});
        }
        at += zip::kCentralHeaderSize + name_length;
    }
}

std::string ZipFrame::with(std::uint16_t method, std::uint32_t crc32, std::uint64_t size,
                           std::string_view compressed) const
{
    // The checks a ZipWriter makes, in its order, on what the entry's bytes move.
    if (size > kMaxSize || compressed.size() > kMaxSize) {
        refuse_package(package_name_, open_name_, "the entry passes 4 GiB");
    }
    const std::size_t moved_by = compressed.size();
    for (const Moved& entry : moved_) {
        if (entry.header + moved_by > kMaxSize) {
            refuse_package(package_name_, entry.name, "the package passes 4 GiB");
        }
    }
    const std::size_t directory = directory_ + moved_by;
    if (directory > kMaxSize || directory_size_ > kMaxSize - directory) {
        refuse_package(package_name_, "central directory", "the package passes 4 GiB");
    }

    std::string out;
    out.reserve(package_.size() + compressed.size());
    out.append(package_, 0, open_data_);
    out.append(compressed);
    out.append(package_, open_data_);
    // The central directory has moved with the entries after the open one.
    const std::size_t central_header = open_central_header_ + moved_by;
    patch16(out, open_header_ + kLocalMethod, method);
    patch16(out, central_header + kCentralMethod, method);
    // CRC-32, compressed size and size follow one another in both headers.
    for (const std::size_t crc_field : {open_header_ + kLocalCrc, central_header + kCentralCrc}) {
        patch32(out, crc_field, crc32);
        patch32(out, crc_field + 4, static_cast<std::uint32_t>(compressed.size()));
        patch32(out, crc_field + 8, static_cast<std::uint32_t>(size));
    }
    for (const Moved& entry : moved_) {
        patch32(out, entry.offset_field + moved_by, static_cast<std::uint32_t>(entry.header + moved_by));
    }
    patch32(out, out.size() - zip::kEndSize + kEndDirectoryOffset, static_cast<std::uint32_t>(directory));
    return out;
}

}  // namespace quorvane
