// The failure descriptions of files and of the system under them: a file that is missing or no
// file, that cannot be opened, read or written, memory running out while a file is handled, a
// thread the system will not start. Each names the file first, in the process's message
// language (texts/language.h); the system's own reason is given as the system words it. Any
// thread.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::texts {

// What could not be done with a file or a folder, said with the system's reason.
enum class FileAction { FindFromWorkingFolder, MakeFolder, OpenForAppending, OpenForReading, Read, Write, SaveToDisk };

std::string file_action_failed(std::string_view path, FileAction action, std::string_view reason);
std::string file_not_found(std::string_view path);
std::string file_is_a_folder(std::string_view path);
std::string file_not_regular(std::string_view path);

// Memory ran out while the file at `path` was read or written (FileAction::Read or Write).
std::string memory_short_for(std::string_view path, FileAction action);

// Why a thread of the program is started.
enum class ThreadTask { FillDocuments, ReadTable, ReadTemplate, WatchForStop, WaitForConverter };

std::string thread_not_started(ThreadTask task, std::string_view reason);

}  // namespace quorvane::texts
