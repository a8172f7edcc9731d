// Test fixtures built by code: zip packages from short XML strings, reading packages back
// part by part, and scratch folders that clean up after themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane::testing {

// A zip package holding `entries` (name, content), in the order given.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries);

// Every entry of a zip package, by name. Throws std::runtime_error on a damaged package.
std::map<std::string, std::string> read_zip(const std::string& bytes);

// Entry names in the order the package stores them.
std::vector<std::string> zip_entry_names(const std::string& bytes);

// How a package stores each entry, by name.
struct StoredAs {
    int method = 0;
    std::uint64_t compressed_size = 0;
};
std::map<std::string, StoredAs> stored_entries(const std::string& bytes);

// The path of UTF-8 text: a path made from a plain std::string would read it in the ANSI code
// page on Windows.
std::filesystem::path utf8_path(std::string_view text);

std::string read_binary_file(const std::filesystem::path& path);
void write_binary_file(const std::filesystem::path& path, const std::string& bytes);
// The same for a path given as UTF-8 text.
std::string read_binary_file(const std::string& utf8_path_text);
void write_binary_file(const std::string& utf8_path_text, const std::string& bytes);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // UTF-8 text of path() with "/" separators.
    std::string folder() const;
    // UTF-8 text of path() / name with "/" separators, as the core takes paths.
    std::string file(const std::string& name) const;
    // Names of the folder's entries, sorted.
    std::vector<std::string> listing() const;
    // Names of the entries of any folder, sorted.
    static std::vector<std::string> listing_of(const std::filesystem::path& folder);

private:
    std::filesystem::path path_;
};

}  // namespace quorvane::testing
