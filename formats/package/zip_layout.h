// The layout of a zip archive held in memory, checked for what a reader has to trust before
// it unpacks anything: each entry's local header exists where the central directory says,
// names the same entry with the same method, CRC-32 and sizes, and no entry's header and
// data reach into another entry or into the central directory.
//
// Extra fields, time stamps, version fields and other flags may differ between the local
// header and the central directory, as the zip format allows and as real writers do (Word
// for the web pads local headers with an extra field of its own): such differences are not
// faults. Pure: reads only the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvane {

// An entry as the zip library read it from the central directory.
struct StatedZipEntry {
    // The name exactly as stored.
    std::string raw_name;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
};

struct ZipLayoutFault {
    // The index in `stated` of the entry at fault; nullopt when the fault is the archive's as
    // a whole.
    std::optional<std::size_t> entry;
    std::string cause;
};

// The first fault of `archive`'s layout, or nullopt when it is sound. `stated` are the entries
// of its central directory in stored order, as the zip library read them; a central directory
// that does not hold exactly these is a fault of the archive.
std::optional<ZipLayoutFault> find_zip_layout_fault(std::string_view archive, std::span<const StatedZipEntry> stated);

}  // namespace quorvane
