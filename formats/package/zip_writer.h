// Builds a zip package in one buffer, entry by entry, for writing to a file in one piece.
// Entries are either deflated here (libdeflate, which also gives their CRC-32) or copied as
// another package stores them, compressed bytes and all, without inflating them.
//
// Every entry carries the same fixed time (1980-01-01 00:00, the earliest a zip can state), so
// a package depends on its contents only, and no time zone is looked up. The package has no
// zip64 records: an entry or a package beyond 4 GiB, or more than 65,535 entries, is refused.
// One writer belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

// An entry as a zip stores it: enough to copy it into another package unchanged.
struct StoredEntry {
    std::string_view name;
    // 0 stored, 8 deflated; any method another package used is copied as it is.
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t size = 0;
    std::string_view compressed;
};

// `content` deflated at `level` (0 to 12) as raw deflate data, for an entry added later.
std::string deflated(std::string_view content, int level);

// Throws PackageBuildError: package `package_name` cannot be built, at `name` (an entry's, or
// the central directory), for `cause`.
[[noreturn]] void refuse_package(std::string_view package_name, std::string_view name, std::string_view cause);

class ZipWriter {
public:
    // `package_name` names the package being built in failure messages; `expected_size`, the
    // package's likely size, spares the buffer from growing.
    explicit ZipWriter(std::string package_name, std::size_t expected_size = 0);

    // Deflates `content` at `level` (0 to 12; 6 is zlib's default) into a new entry.
    void add_deflated(std::string_view name, std::string_view content, int level);
    // Copies an entry of another package unchanged.
    void add_copied(const StoredEntry& entry);
    // A folder entry; `name` ends in "/".
    void add_folder(std::string_view name);

    // The whole package. The writer is empty afterwards.
    std::string finish();

private:
    void add_entry(std::string_view name, std::uint16_t method, std::uint32_t crc32, std::uint64_t size,
                   std::uint64_t compressed_size, std::size_t data_offset);
    std::size_t start_entry(std::string_view name);
    [[noreturn]] void refuse(std::string_view name, std::string_view cause) const;

    std::string package_name_;
    std::string bytes_;
    std::string directory_;
    std::size_t entry_count_ = 0;
};

}  // namespace quorvane
