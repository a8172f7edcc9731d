/*
 * Scans the end of a file for central directory headers and compares the names in them with the
 * main part of each kind, without opening the zip.
 */
#include "formats/package/package_kind.h"

#include <filesystem>
#include <system_error>

#include "formats/file_system.h"
#include "formats/package/zip_records.h"

namespace quorvane {
namespace {

constexpr std::size_t kTail = 64 * 1024;

}  // namespace

PackageKind package_kind(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(native_path(path), error);
    if (error) {
        return PackageKind::Unknown;
    }
    std::string tail;
    try {
        // A file of 100,000 bytes is read from 34,464 on; one of 64 KiB or less is read whole.
        const std::uintmax_t from = size > kTail ? size - kTail : 0;
        tail = read_file_part(path, from, kTail);
    } catch (const Error&) {
        return PackageKind::Unknown;
    }
    bool document = false;
    bool workbook = false;
    const std::string_view bytes(tail);
    const std::string_view signature("PK\x01\x02", 4);
    for (std::size_t at = bytes.find(signature);
         at != std::string_view::npos && at + zip::kCentralHeaderSize <= bytes.size();
         at = bytes.find(signature, at + 1)) {
        // The loop condition ensures that the fixed header lies within the tail; substr shortens a
        // name that would run past it.
        const std::size_t name_size = zip::read16(bytes, at + zip::kCentralNameSizeAt);
        const std::string_view name = bytes.substr(at + zip::kCentralHeaderSize, name_size);
        document = document || name == "word/document.xml";
        workbook = workbook || name == "xl/workbook.xml";
    }
    // Equal flags mean that neither name was found or both were, and neither case settles the
    // kind.
    if (document == workbook) {
        return PackageKind::Unknown;
    }
    return document ? PackageKind::Document : PackageKind::Workbook;
}

}  // namespace quorvane
