// Fuzz target: the bytes of a template, opened, filled with the fixed fuzz record and saved to
// memory, as a batch run does for one record. Typed failures are the expected answer to bad
// input; anything else (a crash, a sanitizer report, another exception, an output that does
// not open again, running past the memory limit) is a finding.
#include <cstdint>
#include <string>

#include "formats/errors.h"
#include "fuzz/fuzz_inputs.h"
#include "package_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        quorvane::fuzzing::fill_document(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const quorvane::Error&) {
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed)
{
    return quorvane::fuzzing::mutate_package(data, size, max_size, seed);
}
