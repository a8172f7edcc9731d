// libFuzzer mutation for zip packages: byte-level mutations alone break the compressed data
// and its checksum, so they hardly ever reach the XML inside. Half of the mutations unpack
// the package, mutate the content (or the name) of one part and pack it again, so the
// corpus stays made of real packages that any reader can open. One fuzzing thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvane::fuzzing {

std::size_t mutate_package(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned int seed);

}  // namespace quorvane::fuzzing
