// Where "生成模板示例" writes the samples: the program folder, as a portable copy has it, unless
// the program was installed (Linux: into a system folder, /usr or /opt; Windows: by the
// installer, whose uninstaller stands beside it) or runs from a folder it may not write to;
// then the user's documents folder. A system folder counts even for root, who may write
// anywhere: no sample is ever left among installed files. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

struct SamplesFolder {
    std::string path;
    // Whether `path` is the program folder, which the completion lines call "本程序的根目录".
    bool is_program_folder = true;
};

// The uninstaller the Windows installer puts beside the programs.
inline constexpr std::string_view kUninstallerName = "uninstall.exe";

// Whether `folder` lies in /usr or /opt, where packages install programs.
bool is_system_folder(std::string_view folder);

// The choice, from what the system says: the program folder, whether it may take the samples
// (written to, and not an installed copy's), and the documents folder ("" when the system names
// none: then the program folder stays).
SamplesFolder choose_samples_folder(const std::string& program_folder, bool program_folder_writable,
                                    const std::string& documents_folder);

// The choice for this process. Needs the application object.
SamplesFolder current_samples_folder();

}  // namespace quorvane
