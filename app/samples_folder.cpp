#include "app/samples_folder.h"

#include <QStandardPaths>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <unistd.h>
#endif

#include "app/program_folder.h"
#include "formats/file_system.h"

namespace quorvane {

bool is_system_folder(std::string_view folder)
{
    for (const std::string_view system : {std::string_view("/usr"), std::string_view("/opt")}) {
        if (folder.starts_with(system) && (folder.size() == system.size() || folder[system.size()] == '/')) {
            return true;
        }
    }
    return false;
}

SamplesFolder choose_samples_folder(const std::string& program_folder, bool program_folder_writable,
                                    const std::string& documents_folder)
{
    if ((program_folder_writable && !is_system_folder(program_folder)) || documents_folder.empty()) {
        return {program_folder, true};
    }
    return {documents_folder, false};
}

SamplesFolder current_samples_folder()
{
    const std::string program = current_program_folder();
    const std::string documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
#ifdef _WIN32
    // A portable copy keeps the samples beside itself, where the user put it. The installer
    // leaves its uninstaller beside an installed copy, in a folder Explorer hides: that one
    // writes them into the documents folder, where the user finds them.
    std::error_code error;
    const bool installed = std::filesystem::exists(native_path(program + "/" + std::string(kUninstallerName)), error);
    return choose_samples_folder(program, !installed, documents);
#else
    const bool writable = access(program.c_str(), W_OK) == 0;
    return choose_samples_folder(program, writable, documents);
#endif
}

}  // namespace quorvane
