#include "merge/output_naming.h"

#include <cstdio>
#include <string>

#include "formats/utf8.h"

namespace quorvane {
namespace {

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// The folder part of a path where both "/" and "\" separate. Separators that close the folder
// are dropped, except those that make up a root ("/", "D:/").
std::string folder_part_of(std::string_view path)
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

// Control characters, the C1 ones included, and the line and paragraph separators: a name
// holding one shows differently from what it is.
bool is_invisible(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string save_word_path(std::string_view template_path)
{
    return folder_part_of(template_path) + "/";
}

std::string word_folder_name(std::string_view template_path)
{
    const auto slash = template_path.rfind('/');
    std::string_view file_name = slash == std::string_view::npos ? template_path : template_path.substr(slash + 1);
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
    return name_fault(name_value) == NameFault::None;
}

NameFault name_fault(std::string_view name_value)
{
    for (std::size_t at = 0; at < name_value.size();) {
        const auto c = next_code_point(name_value, at);
        if (!c) {
            return NameFault::NotText;
        }
        if (is_invisible(*c)) {
            return NameFault::ControlCharacter;
        }
        if (*c >= 0x80) {
            continue;
        }
        const char ascii = static_cast<char>(*c);
        if (is_separator(ascii)) {
            return NameFault::Separator;
        }
        // Characters Windows refuses in a file name: refused everywhere, so one table gives the
        // same outputs on every system.
        if (std::string_view("<>:\"|?*").find(ascii) != std::string_view::npos) {
            return NameFault::ForbiddenCharacter;
        }
    }
    return NameFault::None;
}

std::string visible_name(std::string_view name_value)
{
    std::string shown;
    shown.reserve(name_value.size());
    for (std::size_t at = 0; at < name_value.size();) {
        const std::size_t start = at;
        const auto c = next_code_point(name_value, at);
        if (!c) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "<0x%02X>",
                          static_cast<unsigned>(static_cast<unsigned char>(name_value[at++])));
            shown += byte;
        } else if (is_invisible(*c)) {
            shown += "<" + code_point_name(*c) + ">";
        } else {
            shown.append(name_value.substr(start, at - start));
        }
    }
    return shown;
}

}  // namespace quorvane
