// The fixed parts of the zip format's records, as the writer writes them and the layout check
// reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::zip {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;

// The method of deflated entries.
constexpr std::uint16_t kDeflated = 8;

// The records' sizes before their variable fields (name, extra field, comment).
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;

// The most a size or an offset can be in a zip without zip64 records.
constexpr std::uint64_t kMaxSize = 0xFFFFFFFF;

// Where fields lie in their records. The CRC-32 is followed by the compressed size and the
// size, four bytes each, in both headers.
constexpr std::size_t kLocalMethodAt = 8;
constexpr std::size_t kLocalCrcAt = 14;
constexpr std::size_t kLocalNameSizeAt = 26;
constexpr std::size_t kCentralMethodAt = 10;
constexpr std::size_t kCentralCrcAt = 16;
constexpr std::size_t kCentralNameSizeAt = 28;
constexpr std::size_t kCentralLocalHeaderAt = 42;
constexpr std::size_t kEndCountAt = 10;
constexpr std::size_t kEndDirectorySizeAt = 12;
constexpr std::size_t kEndDirectoryAt = 16;

// Fields are little-endian. These read them from, and write them over, bytes already there.
inline std::uint32_t read16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
        static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

inline std::uint32_t read32(std::string_view bytes, std::size_t at)
{
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

inline void patch16(std::string& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

inline void patch32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    patch16(bytes, at, value & 0xFFFF);
    patch16(bytes, at + 2, value >> 16);
}

}  // namespace quorvane::zip
