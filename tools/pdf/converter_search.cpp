/*
 * Turns an optional program path into the path of a converter that can be run, or throws
 * ConverterMissingError. A given path is the only one tried, with no fallback to the search.
 * Without one, the folders of PATH and then those of install_folders() form a single ordered list,
 * and the first candidate to pass is_runnable() is returned. The platform branches supply the
 * separator, program names and install folders, so the search loop is the same everywhere.
 */
#include "tools/pdf/converter_search.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "formats/file_system.h"
#include "texts/pdf_messages.h"

namespace quorvane::tools {
namespace {

#ifdef _WIN32
constexpr char kPathSeparator = ';';
const std::vector<std::string_view> kProgramNames{"soffice.exe"};

// The folder of the soffice.exe that LibreOffice's installer records in the registry's App
// Paths, for installations outside Program Files.
std::optional<std::string> registered_folder()
{
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        wchar_t path[MAX_PATH * 4];
        DWORD size = sizeof(path);
        // The null value name reads the key's default value. The size is in bytes, not characters,
        // and a failed read, also of a path too long for the buffer, moves on to the next root.
        if (RegGetValueW(root, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\soffice.exe", nullptr,
                         RRF_RT_REG_SZ, nullptr, path, &size) == ERROR_SUCCESS) {
            const std::filesystem::path program(path);
            // The generic form has forward slashes, matching the "/" the search adds. It is copied
            // by character because u8string is a type of its own.
            const std::u8string folder = program.parent_path().generic_u8string();
            return std::string(folder.begin(), folder.end());
        }
    }
    return std::nullopt;
}
#else
constexpr char kPathSeparator = ':';
const std::vector<std::string_view> kProgramNames{"soffice", "libreoffice"};
#endif

bool is_runnable(const std::string& path)
{
    // Links are followed, so a link to the program passes, while a folder of that name, a missing
    // file or a failed lookup does not.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(native_path(path), ignored)) {
        return false;
    }
#ifdef _WIN32
    return true;
#else
    return access(path.c_str(), X_OK) == 0;
#endif
}

// Where LibreOffice's own installers and the systems' packages put it, when PATH does not
// lead there (a desktop session's PATH often does not reach /opt).
std::vector<std::string> install_folders()
{
    std::vector<std::string> folders;
#ifdef _WIN32
    if (const std::optional<std::string> folder = registered_folder()) {
        folders.push_back(*folder);
    }
    // Two of these variables can name the same folder; it is then merely looked at twice.
    for (const char* variable : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
        if (const char* root = std::getenv(variable)) {
            folders.push_back(std::string(root) + "/LibreOffice/program");
        }
    }
#else
    folders = {"/usr/lib/libreoffice/program", "/usr/lib64/libreoffice/program", "/usr/local/lib/libreoffice/program",
               "/snap/bin", "/Applications/LibreOffice.app/Contents/MacOS"};
    std::error_code ignored;
    // With the error code, an /opt that is missing or cannot be opened gives an empty range
    // instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/opt", ignored)) {
        if (entry.path().filename().string().starts_with("libreoffice")) {
            folders.push_back(entry.path().string() + "/program");
        }
    }
#endif
    return folders;
}

}  // namespace

std::string find_converter(const std::optional<std::string>& given)
{
    if (given) {
        if (is_runnable(*given)) {
            return absolute_path(*given);
        }
        throw ConverterMissingError(texts::converter_not_at(absolute_path(*given)));
    }
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        // Empty entries are skipped: "/usr/bin::/bin" yields "/usr/bin", then finds a separator at
        // 0 and adds nothing, then takes "/bin" whole, as no separator is left.
        while (!rest.empty()) {
            const std::size_t end = rest.find(kPathSeparator);
            if (end != 0) {
                folders.emplace_back(rest.substr(0, end));
            }
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    const std::vector<std::string> installed = install_folders();
    folders.insert(folders.end(), installed.begin(), installed.end());
    // Folder order outranks name order: "libreoffice" in an earlier folder is chosen over
    // "soffice" in a later one.
    for (const std::string& folder : folders) {
        for (const std::string_view name : kProgramNames) {
            const std::string candidate = folder + "/" + std::string(name);
            if (is_runnable(candidate)) {
                return candidate;
            }
        }
    }
    throw ConverterMissingError(texts::converter_not_found());
}

}  // namespace quorvane::tools
