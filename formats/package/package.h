// A zip package (.docx, .xlsx) held in memory and read part by part. Every failure is a
// typed error (formats/errors.h) in one shape: "<file>: part <part>: <cause>" for a part,
// "<file>: <cause>" for the package as a whole.
//
// Reading is bounded: no part may unpack to more than kMaxPartBytes, inflation stops as soon
// as a part passes that limit or the size its entry states, and every part read to its end is
// checked against its stored size and CRC-32. One package belongs to one thread at a time.
#pragma once

#include <zip.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "texts/package_messages.h"

namespace quorvane {

// Takes a part's unpacked bytes piece by piece, in order.
using ChunkSink = std::function<void(std::string_view chunk)>;

class Package {
public:
    struct Entry {
        // The part name: the entry name with "/" separators; a folder entry ends in "/".
        std::string name;
        // The entry's index in archive().
        zip_uint64_t index = 0;
        // The unpacked size the entry states.
        std::uint64_t size = 0;
    };

    // Opens the package held in `bytes`; `name` stands for it in every message and `kind`
    // says what it should have been (a .docx package) when it is no zip at all. Refuses
    // absolute entry names, names holding "..", and names stored twice. Throws
    // NotAPackageError or DamagedPackageError.
    static Package from_bytes(std::string bytes, std::string name, texts::PackageType kind);
    // Reads the file at `path` first: FileNotFoundError and FileAccessError as read_file.
    static Package open(const std::string& path, texts::PackageType kind);

    Package(Package&&) noexcept;
    Package& operator=(Package&&) noexcept;
    ~Package();

    const std::string& name() const;
    // Every entry, in the order the package stores them.
    const std::vector<Entry>& entries() const;
    // The entry of part `part` (case is ignored, as part names are case-insensitive).
    const Entry* find(std::string_view part) const;

    // The unpacked bytes of a part. Throws DamagedPackageError when it is missing, damaged
    // or beyond the limit.
    std::string read(std::string_view part) const;
    std::string read(const Entry& entry) const;
    // nullopt when there is no such part.
    std::optional<std::string> read_if_present(std::string_view part) const;
    // Hands the unpacked bytes to `take` in chunks, so that no more than a chunk is held here.
    void stream(std::string_view part, const ChunkSink& take) const;
    void stream(const Entry& entry, const ChunkSink& take) const;
    // Unpacks an entry only to check its sizes and CRC-32, and, when `as_xml` and the name
    // ends in .xml or .rels, with XmlChecker too, for parts copied as stored.
    void verify(const Entry& entry, bool as_xml = true) const;
    // Refuses a package whose parts unpack to more than kMaxPackageBytes together, before
    // any is verified.
    void check_total_size() const;

    // A DamagedPackageError naming the file, `part` and `cause`.
    [[noreturn]] void fail(std::string_view part, std::string_view cause) const;

    // The open zip, for copying entries as they are stored. Valid while the package lives.
    zip_t* archive() const;

private:
    struct Held;
    explicit Package(std::unique_ptr<Held> held);
    std::unique_ptr<Held> held_;
};

// The message of a failure in `part` of the file `file`, in the one shape of this layer.
std::string part_failure_text(std::string_view file, std::string_view part, std::string_view cause);

}  // namespace quorvane
