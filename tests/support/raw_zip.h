// Zip packages written byte by byte, for damaged and hostile inputs that no zip library
// would write: entries whose stated CRC-32 or size lies, names that climb out of the folder,
// and parts that inflate to far more than they occupy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::testing {

// Where an entry's local header departs from its central directory record. The defaults
// write the same as the record.
struct LocalHeader {
    // An extra field that only the local header carries, as Word for the web pads with.
    std::string extra;
    std::uint16_t version_needed = 20;
    // MS-DOS time and date; the central directory states 00:00 on 1980-01-01.
    std::uint16_t time = 0;
    std::uint16_t date = 0x21;
    // Sizes and CRC-32 left zero here and written in a data descriptor after the data.
    bool data_descriptor = false;
    std::optional<std::string> name;
    std::optional<std::uint16_t> method;
    std::optional<std::uint32_t> crc32;
};

struct RawEntry {
    std::string name;
    // The bytes as stored: raw deflate data, or the content itself when `deflated` is false.
    std::string stored;
    bool deflated = true;
    // What the headers state; both must stay below 0xFFFFFFFF.
    std::uint32_t crc32 = 0;
    std::uint64_t size = 0;
    LocalHeader local;
    // The packed size both headers state, when it is not that of `stored`.
    std::optional<std::uint32_t> stated_stored_size;
};

// An entry holding `content`, deflated, with its true CRC-32 and size.
RawEntry deflated_entry(std::string name, const std::string& content);

// An entry whose content is `head`, then `middle` `count` times, then `tail`, deflated in
// pieces so that building it costs about one `middle`, not the whole content. True CRC-32
// and size.
RawEntry repeated_entry(std::string name, const std::string& head, const std::string& middle, std::uint64_t count,
                        const std::string& tail);

// A zip package holding `entries` in order, each header stating what the entry says.
std::string make_raw_zip(const std::vector<RawEntry>& entries);

// Entries holding `parts` (name, content), ready to be altered before make_raw_zip.
std::vector<RawEntry> raw_entries(const std::vector<std::pair<std::string, std::string>>& parts);

}  // namespace quorvane::testing
