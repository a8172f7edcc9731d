/*
 * Makes randomly named folders and keeps their paths in one process-wide registry, which decides
 * who removes what. A constructor enters its folder there, and the destructor deletes it only if
 * the entry is still present. remove_all_private_folders() empties the registry and closes it for
 * good, so a later constructor throws. One lock covers all three, so no folder can appear between
 * the sweep and the closing.
 */
#include "tools/pdf/private_folder.h"

#include <filesystem>
#include <mutex>
#include <random>
#include <set>

#include "formats/errors.h"
#include "formats/file_system.h"
#include "texts/pdf_messages.h"

namespace quorvane::tools {
namespace {

struct Made {
    std::mutex lock;
    std::set<std::string> paths;
    bool ending = false;
};

Made& made()
{
    static Made state;
    return state;
}

std::string random_hex()
{
    std::random_device source;
    // Two draws fill the high and low 32 bits, which the loop writes as 16 digits, highest four
    // bits first.
    const std::uint64_t bits = (std::uint64_t{source()} << 32) | source();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (int shift = 60; shift >= 0; shift -= 4) {
        hex.push_back(kDigits[(bits >> shift) & 0xF]);
    }
    return hex;
}

void remove_quietly(const std::string& path)
{
    // Errors are dropped because the destructor calls this and must not throw.
    std::error_code ignored;
    std::filesystem::remove_all(native_path(path), ignored);
}

}  // namespace

PrivateFolder::PrivateFolder(std::string_view purpose)
{
    std::error_code failure;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(failure);
    if (failure) {
        throw FileAccessError(texts::temporary_folder_unknown(failure.message()));
    }
    std::lock_guard hold(made().lock);
    if (made().ending) {
        throw FileAccessError(texts::temporary_folder_closed());
    }
    for (;;) {
        const std::filesystem::path folder = temporary / ("quorvane-" + std::string(purpose) + "-" + random_hex());
        // False without an error means the name is already taken by a folder: the loop draws
        // another name and never adopts what is there.
        if (std::filesystem::create_directory(folder, failure)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, failure);
            const std::u8string utf8 = folder.generic_u8string();
            path_ = std::string(utf8.begin(), utf8.end());
            made().paths.insert(path_);
            return;
        }
        if (failure) {
            const std::u8string utf8 = folder.generic_u8string();
            throw FileAccessError(
                texts::temporary_folder_not_made(std::string(utf8.begin(), utf8.end()), failure.message()));
        }
    }
}

PrivateFolder::~PrivateFolder()
{
    std::lock_guard hold(made().lock);
    // Zero erased means the sweep has already taken this folder.
    if (made().paths.erase(path_) != 0) {
        remove_quietly(path_);
    }
}

void remove_all_private_folders()
{
    std::lock_guard hold(made().lock);
    made().ending = true;
    for (const std::string& path : made().paths) {
        remove_quietly(path);
    }
    made().paths.clear();
}

}  // namespace quorvane::tools
