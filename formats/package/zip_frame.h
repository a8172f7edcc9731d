// A package written once with one entry left empty, into which each copy puts that entry's
// bytes: the same package a ZipWriter builds with those bytes in the entry, while the other
// entries, their headers and the central directory are copied as blocks rather than written
// entry by entry. Immutable once built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class ZipFrame {
public:
    // `package` as ZipWriter::finish gave it, in which entry `open_entry` (counted from 0 in
    // the order the entries were added) was added by add_copied with no bytes. `package_name`
    // names the package in failure messages, as the writer's did.
    ZipFrame(std::string package, std::size_t open_entry, std::string package_name);

    // The package with the open entry stored as `compressed` with `method`, of `size` bytes
    // with `crc32` once unpacked. Throws PackageBuildError where the package would pass what a
    // zip without zip64 records holds.
    std::string with(std::uint16_t method, std::uint32_t crc32, std::uint64_t size, std::string_view compressed) const;

private:
    std::string package_;
    std::string package_name_;
    // The open entry's name, and where its local header and its bytes begin.
    std::string open_name_;
    std::size_t open_header_ = 0;
    std::size_t open_data_ = 0;
    // Where the central directory begins, how long it is, and where the open entry's header
    // in it begins.
    std::size_t directory_ = 0;
    std::size_t directory_size_ = 0;
    std::size_t open_central_header_ = 0;
    // The entries after the open one: their names, where their local headers begin and where
    // the central directory states that.
    struct Moved {
        std::string name;
        std::size_t header;
        std::size_t offset_field;
    };
    std::vector<Moved> moved_;
};

}  // namespace quorvane
