// The file-system boundary. Paths everywhere else are UTF-8 text; they become native paths
// only here. Any thread may call these functions.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quorvane {

// The native path for a UTF-8 path text.
std::filesystem::path native_path(std::string_view utf8_path);

// The whole content of a file. Throws FileNotFoundError when there is no such file,
// FileAccessError when it cannot be read.
std::string read_file(const std::string& path);

// Replaces the file at `path` with `bytes`, all or nothing: the bytes go to a temporary file
// in the same folder, which is then renamed into place. On failure the temporary file is
// removed, any earlier file at `path` stays as it was, and FileAccessError is thrown.
void write_file_atomically(const std::string& path, std::string_view bytes);

// Calls `write_to(temporary_path)` and renames the temporary file into place, with the same
// all-or-nothing promise; for writers that insist on writing a path themselves.
// `write_to` must throw when it fails.
void write_path_atomically(const std::string& path,
                           const std::function<void(const std::string& temporary_path)>& write_to);

// Saves in progress hold a shared claim; the program's exit takes the exclusive claim so it
// waits for saves under way and lets no new one start. Never released once taken.
void block_saves_for_exit();

}  // namespace quorvane
