/*
 * Mutates a zip package either as raw bytes or part by part: unpack, change one part, check the
 * names, pack again. Wherever the second way fails, it falls back to a byte-level mutation of the
 * input. The caller's buffer is overwritten at the very end, so that fallback still sees the
 * original bytes.
 */
#include "package_mutator.h"

#include <zip.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/zip_fixture.h"

// Supplied by libFuzzer. It mutates in place and returns the new size, which is at most max_size.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace quorvane::fuzzing {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Parts larger than this are not unpacked: the mutator must not be the one to run out of memory.
constexpr std::size_t kLargestPart = 1 << 20;

// Gives all parts or nothing: an unreadable or oversized part, or an archive without entries,
// yields nullopt.
std::optional<Parts> unpack(const std::uint8_t* data, std::size_t size)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership of `data` with the caller, so the buffer must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    zip_t* archive = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        // A successful open takes over the source; after a failed one it is still ours to free.
        zip_source_free(source);
        return std::nullopt;
    }
    Parts parts;
    bool whole = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; whole && index < count; ++index) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(index), 0);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        if (name == nullptr || file == nullptr) {
            whole = false;
            break;
        }
        std::string content;
        char block[16384];
        zip_int64_t got = 0;
        // Counts the bytes really unpacked instead of believing a stated size. The content can
        // pass the limit by one block at most: 1048576 + 16384 bytes.
        while (content.size() <= kLargestPart && (got = zip_fread(file, block, sizeof block)) > 0) {
            content.append(block, static_cast<std::size_t>(got));
        }
        zip_fclose(file);
        if (got < 0 || content.size() > kLargestPart) {
            whole = false;
            break;
        }
        parts.emplace_back(name, std::move(content));
    }
    zip_discard(archive);
    if (!whole || parts.empty()) {
        return std::nullopt;
    }
    return parts;
}

// `room` is how far the text may grow: 10 bytes with a room of 64 may become up to 74. The final
// resize drops what the mutation did not use.
void mutate_text(std::string& text, std::size_t room)
{
    const std::size_t size = text.size();
    text.resize(size + room);
    const std::size_t mutated = LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(text.data()), size, text.size());
    text.resize(mutated);
}

// make_zip takes names as C strings and refuses empty or repeated ones.
bool packable(Parts& parts)
{
    std::vector<std::string> names;
    for (auto& [name, content] : parts) {
        // Cuts the name in the parts themselves at its first NUL, so "a\0b" is packed as "a".
        // Without a NUL, find gives npos and the name keeps its length.
        name.resize(std::min(name.size(), name.find('\0')));
        if (name.empty()) {
            return false;
        }
        names.push_back(name);
    }
    // Sorts a copy of the names to bring equal ones together; the parts keep their order.
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

}  // namespace

std::size_t mutate_package(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned int seed)
{
    // Seeded from the argument, so the same seed repeats the same choices.
    std::minstd_rand random(seed);
    if (random() % 2 == 0) {
        return LLVMFuzzerMutate(data, size, max_size);
    }
    std::optional<Parts> parts = unpack(data, size);
    if (!parts) {
        return LLVMFuzzerMutate(data, size, max_size);
    }
    auto& [name, content] = (*parts)[random() % parts->size()];
    // Of eight draws, one changes the name, one drops a part and six change the content.
    switch (random() % 8) {
    case 0:
        mutate_text(name, 16);
        break;
    case 1:
        if (parts->size() > 1) {
            // Drawn anew, so the dropped part need not be the one picked above. `name` and
            // `content` may dangle after this and must not be used again. The last remaining part
            // is kept.
            parts->erase(parts->begin() + static_cast<std::ptrdiff_t>(random() % parts->size()));
        }
        break;
    default:
        // Content of 1000 bytes may grow by 250; below 256 bytes the room is 64.
        mutate_text(content, std::max<std::size_t>(64, content.size() / 4));
    }
    if (!packable(*parts)) {
        return LLVMFuzzerMutate(data, size, max_size);
    }
    std::string packed;
    try {
        packed = testing::make_zip(*parts);
    } catch (const std::exception&) {
        return LLVMFuzzerMutate(data, size, max_size);
    }
    // The buffer behind `data` holds max_size bytes, so a larger package cannot be copied back.
    if (packed.size() > max_size) {
        return LLVMFuzzerMutate(data, size, max_size);
    }
    std::copy(packed.begin(), packed.end(), data);
    return packed.size();
}

}  // namespace quorvane::fuzzing
