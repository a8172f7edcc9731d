#include "formats/file_system.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <shared_mutex>
#include <system_error>

#include "formats/errors.h"

namespace quorvane {
namespace {

std::shared_mutex& save_claim()
{
    static std::shared_mutex claim;
    return claim;
}

// A name no other writer picks: same folder, so the final rename never crosses devices.
std::string temporary_sibling(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    static const unsigned process_tag = std::random_device{}();
    return path + ".~tmp" + std::to_string(process_tag) + "-" + std::to_string(counter++);
}

void remove_quietly(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(native_path(path), ignored);
}

void rename_into_place(const std::string& temporary, const std::string& path)
{
    std::error_code error;
    std::filesystem::rename(native_path(temporary), native_path(path), error);
    if (error) {
        remove_quietly(temporary);
        throw FileAccessError(path + ": cannot be written (" + error.message() + ")");
    }
}

}  // namespace

std::filesystem::path native_path(std::string_view utf8_path)
{
    std::u8string text(utf8_path.begin(), utf8_path.end());
    return std::filesystem::path(text);
}

std::string read_file(const std::string& path)
{
    const auto native = native_path(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error)) {
        throw FileNotFoundError(path + ": no such file");
    }
    std::ifstream in(native, std::ios::binary);
    if (!in) {
        throw FileAccessError(path + ": cannot be opened for reading (" + std::strerror(errno) + ")");
    }
    std::string bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.seekg(0, std::ios::beg);
        in.read(bytes.data(), size);
    }
    if (!in) {
        throw FileAccessError(path + ": cannot be read");
    }
    return bytes;
}

void write_path_atomically(const std::string& path,
                           const std::function<void(const std::string& temporary_path)>& write_to)
{
    std::shared_lock claim(save_claim());
    const std::string temporary = temporary_sibling(path);
    try {
        write_to(temporary);
    } catch (...) {
        remove_quietly(temporary);
        throw;
    }
    rename_into_place(temporary, path);
}

void write_file_atomically(const std::string& path, std::string_view bytes)
{
    write_path_atomically(path, [&](const std::string& temporary) {
        std::ofstream out(native_path(temporary), std::ios::binary | std::ios::trunc);
        if (!out) {
            throw FileAccessError(path + ": cannot be written (" + std::strerror(errno) + ")");
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            throw FileAccessError(path + ": cannot be written completely");
        }
    });
}

void block_saves_for_exit()
{
    save_claim().lock();
}

}  // namespace quorvane
