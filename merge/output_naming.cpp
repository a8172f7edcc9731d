#include "merge/output_naming.h"

#include <string>

namespace quorvane {
namespace {

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// The folder part of a path where both "/" and "\" separate. Separators that close the folder
// are dropped, except those that make up a root ("/", "D:/").
std::string folder_of(std::string_view path)
{
    const auto last = path.find_last_of("/\\");
    if (last == std::string_view::npos) {
        return {};
    }
    std::string folder(path.substr(0, last + 1));
    const auto last_kept = folder.find_last_not_of("/\\");
    if (last_kept != std::string::npos && folder[last_kept] != ':') {
        folder.resize(last_kept + 1);
    }
    return folder;
}

}  // namespace

std::string save_word_path(std::string_view template_path)
{
    return folder_of(template_path) + "/";
}

std::string word_folder_name(std::string_view template_path)
{
    const auto slash = template_path.rfind('/');
    std::string_view file_name =
        slash == std::string_view::npos ? template_path : template_path.substr(slash + 1);
    return std::string(file_name.substr(0, file_name.find('.')));
}

std::string new_word(std::string_view template_path, std::string_view name_value)
{
    std::string path = save_word_path(template_path) + word_folder_name(template_path) + "-";
    path.append(name_value).append(".docx");
    return path;
}

bool is_acceptable_name_value(std::string_view name_value)
{
    for (const char c : name_value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || is_separator(c)) {
            return false;
        }
        // Characters Windows refuses in a file name: refused everywhere, so one table gives the
        // same outputs on every system.
        if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace quorvane
