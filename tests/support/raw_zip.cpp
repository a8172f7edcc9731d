/*
 * Builds zip archives field by field so that tests can state false values in the headers. Content
 * is first packed into a RawEntry, either whole or in deflate pieces that are joined and repeated,
 * and its CRC-32 and size are recorded beside the packed bytes. A test may then alter the entry
 * before make_raw_zip writes it out. That function lays down local headers with their data,
 * gathers the central directory alongside, and appends the directory and the end record last. It
 * copies the entry's values without checking them against the data.
 */
#include "support/raw_zip.h"

#include <zlib.h>

#include <stdexcept>

namespace quorvane::testing {
namespace {

// Raw deflate of `content`: a piece that later pieces may follow when `last` is false.
std::string deflate_piece(const std::string& content, bool last)
{
    // Window bits of -15 give raw deflate without the zlib header and checksum, which is the form
    // a zip entry holds.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflate_piece: cannot start");
    }
    // The extra 64 bytes leave room for the marker that a flush adds, since deflate is called only
    // once and must fit everything.
    std::string out(deflateBound(&stream, content.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // A full flush ends on a byte boundary and forgets earlier data, so a piece can follow any
    // other piece and be repeated. Only Z_FINISH marks the end of the stream.
    const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(stream.total_out);
    // Freed before the result is tested, so the throw below leaks nothing.
    deflateEnd(&stream);
    if (result != (last ? Z_STREAM_END : Z_OK)) {
        throw std::runtime_error("deflate_piece: cannot deflate");
    }
    return out;
}

std::uint32_t crc_of(const std::string& content)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
}

void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value)
{
    // Low half first, as zip is little-endian: 0x04034b50 comes out as the bytes 50 4B 03 04.
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

RawEntry deflated_entry(std::string name, const std::string& content)
{
    RawEntry entry;
    entry.name = std::move(name);
    entry.stored = deflate_piece(content, true);
    entry.crc32 = crc_of(content);
    entry.size = content.size();
    return entry;
}

// Compresses `middle` once and appends the same packed bytes `count` times. With a head of 10
// bytes, a middle of 1000, a count of 3 and a tail of 5, the stated size is 3015.
RawEntry repeated_entry(std::string name, const std::string& head, const std::string& middle, std::uint64_t count,
                        const std::string& tail)
{
    RawEntry entry;
    entry.name = std::move(name);
    entry.stored = deflate_piece(head, false);
    entry.crc32 = crc_of(head);
    const std::string middle_piece = deflate_piece(middle, false);
    const std::uint32_t middle_crc = crc_of(middle);
    entry.stored.reserve(entry.stored.size() + middle_piece.size() * count + tail.size() + 16);
    for (std::uint64_t index = 0; index < count; ++index) {
        entry.stored += middle_piece;
        // crc32_combine derives the checksum of two joined texts from their checksums and the
        // length of the second, so the repeated content is never built.
        entry.crc32 =
            static_cast<std::uint32_t>(crc32_combine(entry.crc32, middle_crc, static_cast<z_off_t>(middle.size())));
    }
    entry.stored += deflate_piece(tail, true);
    entry.crc32 =
        static_cast<std::uint32_t>(crc32_combine(entry.crc32, crc_of(tail), static_cast<z_off_t>(tail.size())));
    entry.size = head.size() + middle.size() * count + tail.size();
    return entry;
}

std::string make_raw_zip(const std::vector<RawEntry>& entries)
{
    std::string out;
    std::string directory;
    for (const RawEntry& entry : entries) {
        // Taken before the local header is written, because the directory record must point at
        // that header's first byte.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto size = static_cast<std::uint32_t>(entry.size);
        // An override changes only the stated number; the bytes of `stored` are still written in
        // full.
        const auto stored = entry.stated_stored_size.value_or(static_cast<std::uint32_t>(entry.stored.size()));
        const auto name_size = static_cast<std::uint32_t>(entry.name.size());
        const std::uint32_t method = entry.deflated ? 8 : 0;
        const LocalHeader& local = entry.local;
        const std::string& local_name = local.name.value_or(entry.name);
        // UTF-8 names.
        const std::uint32_t flags = 0x0800 | (local.data_descriptor ? 0x0008 : 0);
        put32(out, 0x04034b50);
        put16(out, local.version_needed);
        put16(out, flags);
        put16(out, local.method.value_or(method));
        put16(out, local.time);
        put16(out, local.date);
        put32(out, local.data_descriptor ? 0 : local.crc32.value_or(entry.crc32));
        put32(out, local.data_descriptor ? 0 : stored);
        put32(out, local.data_descriptor ? 0 : size);
        put16(out, static_cast<std::uint32_t>(local_name.size()));
        put16(out, static_cast<std::uint32_t>(local.extra.size()));
        out += local_name;
        out += local.extra;
        out += entry.stored;
        if (local.data_descriptor) {
            put32(out, 0x08074b50);
            // The descriptor repeats the entry's own CRC-32, so an override in `local.crc32` has
            // no effect when a descriptor is used.
            put32(out, entry.crc32);
            put32(out, stored);
            put32(out, size);
        }

        // Version 2.0, a fixed time: 1980-01-01 00:00.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, flags);
        put16(directory, method);
        put16(directory, 0);
        // The date packs years since 1980, month and day: 0 << 9 | 1 << 5 | 1 is 0x21.
        put16(directory, 0x21);
        put32(directory, entry.crc32);
        put32(directory, stored);
        put32(directory, size);
        put16(directory, name_size);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += entry.name;
    }
    const auto directory_offset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The entry count appears twice, for this disk and for the whole archive, in 16 bits each.
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directory_offset);
    put16(out, 0);
    return out;
}

std::vector<RawEntry> raw_entries(const std::vector<std::pair<std::string, std::string>>& parts)
{
    std::vector<RawEntry> entries;
    for (const auto& [name, content] : parts) {
        entries.push_back(deflated_entry(name, content));
    }
    return entries;
}

}  // namespace quorvane::testing
