// The fixed parts of the zip format's records, as the writer writes them and the layout check
// reads them.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace quorvane::zip
