#include "app/samples_folder.h"

#include <QStandardPaths>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "app/program_folder.h"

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
#ifdef _WIN32
    // A Windows program is portable: its folder is the place, as the user put it there.
    return {program, true};
#else
    const bool writable = access(program.c_str(), W_OK) == 0;
    return choose_samples_folder(
        program, writable,
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
#endif
}

}  // namespace quorvane
