/*
 * Holds the rules for part names: how zip entry names become part names, which of them are
 * refused, when two are equal, and how a relationship's target or a part's relationships file is
 * located. Names are plain "/"-separated strings with no leading slash. Entry names have to pass
 * through part_name_of_entry before refused_entry_name, which splits at "/" alone.
 */
#include "formats/package/part_name.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "texts/package_messages.h"

namespace quorvane {
namespace {

bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Calls `take` with each "/"-separated segment of `name`, empty ones included.
template <typename Take> void for_each_segment(std::string_view name, const Take& take)
{
    // "a//b/" yields "a", "", "b" and "", and an empty name yields one empty segment.
    for (;;) {
        const auto slash = name.find('/');
        take(name.substr(0, slash));
        if (slash == std::string_view::npos) {
            return;
        }
        name.remove_prefix(slash + 1);
    }
}

}  // namespace

std::string part_name_of_entry(std::string_view entry_name)
{
    std::string name(entry_name);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::optional<std::string> refused_entry_name(std::string_view part_name)
{
    if (part_name.starts_with('/')) {
        return texts::zip_fault(texts::ZipFault::EntryNameAbsolute);
    }
    if (part_name.size() >= 2 && is_ascii_letter(part_name[0]) && part_name[1] == ':') {
        return texts::zip_fault(texts::ZipFault::EntryNameWithDrive);
    }
    bool climbs = false;
    // Whole segments are compared, so "a/../b" is refused while "a..b" passes.
    for_each_segment(part_name, [&](std::string_view segment) { climbs |= segment == ".."; });
    if (climbs) {
        return texts::zip_fault(texts::ZipFault::EntryNameClimbs);
    }
    return std::nullopt;
}

bool same_part_name(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal reads as many characters from `b` as `a` has.
    // The unsigned parameters matter: std::tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string_view part_folder_of(std::string_view part)
{
    const auto slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

// A target starting with "/" counts from the package root, others from the source part's folder.
// From "word/document.xml", "../media/a.png" becomes "word/../media/a.png" and then "media/a.png".
std::string resolve_target(std::string_view source_part, std::string_view target)
{
    std::string joined = part_name_of_entry(target);
    if (joined.starts_with('/')) {
        joined.erase(0, 1);
    } else {
        joined.insert(0, part_folder_of(source_part));
    }
    // The segments are views into `joined`, which must stay unchanged until the name is built.
    std::vector<std::string_view> segments;
    for_each_segment(joined, [&](std::string_view segment) {
        if (segment == "..") {
            // A ".." with nothing left to remove is ignored, so the result cannot leave the
            // package root.
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
    });
    std::string name;
    for (const auto segment : segments) {
        if (!name.empty()) {
            name += '/';
        }
        name.append(segment);
    }
    return name;
}

std::string relationships_part_of(std::string_view source_part)
{
    const auto folder = part_folder_of(source_part);
    std::string name(folder);
    // "word/document.xml" gives "word/_rels/document.xml.rels", and an empty source gives
    // "_rels/.rels", the package's own relationships.
    name.append("_rels/").append(source_part.substr(folder.size())).append(".rels");
    return name;
}

}  // namespace quorvane
