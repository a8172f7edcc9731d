#include "app/program_folder.h"

#include <QCoreApplication>
#include <QStringList>

namespace quorvane {

std::string program_folder(std::string_view invocation_path, char separator)
{
    const std::size_t cut = invocation_path.rfind(separator);
    if (cut == std::string_view::npos) {
        return ".";
    }
    if (cut == 0) {
        return std::string(1, separator);
    }
    return std::string(invocation_path.substr(0, cut));
}

std::string current_program_folder()
{
#ifdef _WIN32
    return program_folder(QCoreApplication::arguments().value(0).toStdString(), '\\');
#else
    // argv[0] holds no backslash here; the executable's own absolute path does the job.
    return program_folder(QCoreApplication::applicationFilePath().toStdString(), '/');
#endif
}

}  // namespace quorvane
