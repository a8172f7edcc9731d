// Fuzz target: the bytes of a replacement table, read as a batch run reads it. The reader
// takes a path, so each input goes through one scratch file of this process. Typed failures
// are the expected answer to bad input; anything else (a crash, a sanitizer report, another
// exception, running past the memory limit) is a finding.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/errors.h"
#include "fuzz/fuzz_inputs.h"
#include "package_mutator.h"

namespace {

// Removed when the process ends.
struct ScratchFile {
    std::string path =
        (std::filesystem::temp_directory_path() / ("quorvane-fuzz-table-" + std::to_string(getpid()) + ".xlsx"))
            .string();
    ~ScratchFile() { std::filesystem::remove(path); }
};

const std::string& scratch_path()
{
    static const ScratchFile file;
    return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratch_path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        quorvane::fuzzing::read_table(scratch_path());
    } catch (const quorvane::Error&) {
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed)
{
    return quorvane::fuzzing::mutate_package(data, size, max_size, seed);
}
