/*
 * Reads a finished package once to note where the open entry's headers, its data and the later
 * entries' offset fields lie, so that a copy needs just one splice and a few patched numbers. The
 * constructor walks the central directory for these positions, and with() builds each result in a
 * new string from them, leaving the frame as it was. What lies before the open entry's data keeps
 * its offset; what lies behind it moves by the length of the spliced bytes.
 */
#include "formats/package/zip_frame.h"

#include <stdexcept>

#include "formats/package/zip_records.h"
#include "formats/package/zip_writer.h"

namespace quorvane {
namespace {

using zip::kMaxSize;
using zip::patch16;
using zip::patch32;
using zip::read16;
using zip::read32;

}  // namespace

ZipFrame::ZipFrame(std::string package, std::size_t open_entry, std::string package_name)
    : package_(std::move(package)), package_name_(std::move(package_name))
{
    // The writer's package: no comment, no extra fields, and the entries' local headers in the
    // order of the central directory.
    const std::string_view bytes(package_);
    // The size test comes first, as the subtraction would wrap on a shorter string.
    if (bytes.size() < zip::kEndSize || read32(bytes, bytes.size() - zip::kEndSize) != zip::kEndSignature) {
        throw std::invalid_argument("no package as the zip writer writes it");
    }
    const std::size_t end = bytes.size() - zip::kEndSize;
    const std::size_t count = read16(bytes, end + zip::kEndCountAt);
    directory_ = read32(bytes, end + zip::kEndDirectoryAt);
    directory_size_ = read32(bytes, end + zip::kEndDirectorySizeAt);
    if (open_entry >= count) {
        throw std::invalid_argument("the package has no such entry");
    }
    std::size_t at = directory_;
    for (std::size_t entry = 0; entry < count; ++entry) {
        const std::size_t name_length = read16(bytes, at + zip::kCentralNameSizeAt);
        const std::string_view name = bytes.substr(at + zip::kCentralHeaderSize, name_length);
        const std::size_t header = read32(bytes, at + zip::kCentralLocalHeaderAt);
        if (entry == open_entry) {
            open_name_ = name;
            open_header_ = header;
            // With no extra field, the data follows the name: a header at 0 with a 5-byte name
            // gives 0 + 30 + 5 = 35. As the entry is empty, the next local header or the central
            // directory begins there too.
            open_data_ = header + zip::kLocalHeaderSize + read16(bytes, header + zip::kLocalNameSizeAt);
            open_central_header_ = at;
        } else if (entry > open_entry) {
            moved_.push_back({std::string(name), header, at + zip::kCentralLocalHeaderAt});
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
    // The first test keeps the subtraction in the second from wrapping.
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
    // The local header lies before the splice, so its position needs no shift, unlike the central
    // one.
    patch16(out, open_header_ + zip::kLocalMethodAt, method);
    patch16(out, central_header + zip::kCentralMethodAt, method);
    for (const std::size_t crc_field : {open_header_ + zip::kLocalCrcAt, central_header + zip::kCentralCrcAt}) {
        patch32(out, crc_field, crc32);
        patch32(out, crc_field + 4, static_cast<std::uint32_t>(compressed.size()));
        patch32(out, crc_field + 8, static_cast<std::uint32_t>(size));
    }
    // Both the field and the number in it shift: with 100 bytes spliced in, a header once at 35
    // whose field was at 200 gets 135 written at 300.
    for (const Moved& entry : moved_) {
        patch32(out, entry.offset_field + moved_by, static_cast<std::uint32_t>(entry.header + moved_by));
    }
    patch32(out, out.size() - zip::kEndSize + zip::kEndDirectoryAt, static_cast<std::uint32_t>(directory));
    return out;
}

}  // namespace quorvane
