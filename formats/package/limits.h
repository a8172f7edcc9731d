// Bounds on the work one input file may cause, whatever it holds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvane {

// The most one part of a package may unpack to, in the template as in the table. Real
// documents and tables stay far below it; a part beyond it is refused as soon as inflating
// reaches it, so a small zip that unpacks to gigabytes costs no more than this.
constexpr std::uint64_t kMaxPartBytes = std::uint64_t{256} * 1024 * 1024;

// The limit as the messages state it.
constexpr const char* kMaxPartBytesText = "256 MiB";

// The most markup (tags, attributes, runs of text) a part parsed whole may hold. A parsed tree
// costs some fifty bytes a node however short its text, so this, not the part's size, bounds
// the memory a tiny-element part may take: about 200 MB. Real documents hold a few hundred
// thousand.
constexpr std::size_t kMaxParsedNodes = 4'000'000;
constexpr const char* kMaxParsedNodesText = "4,000,000";

// The most all parts of a package may unpack to together, where every part is checked.
constexpr std::uint64_t kMaxPackageBytes = std::uint64_t{1024} * 1024 * 1024;
constexpr const char* kMaxPackageBytesText = "1 GiB";

}  // namespace quorvane
