// The program folder, where the sample files go. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// `invocation_path` cut at its last `separator`: the text before it. A path without the
// separator names a program in the working folder, "."; a program in the root folder gives
// the separator itself, so the folder is never empty.
std::string program_folder(std::string_view invocation_path, char separator);

// This process's program folder: on Windows the invocation path cut at its last backslash;
// elsewhere the running executable's folder. Needs the application object.
std::string current_program_folder();

}  // namespace quorvane
