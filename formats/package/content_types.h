// The content types of a package's parts, as its [Content_Types].xml states them.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

class Package;

// The content type of `part`: its Override, else the Default for its extension; "" when
// neither gives one. Throws DamagedPackageError when [Content_Types].xml is missing or not
// well-formed.
std::string content_type_of(const Package& package, std::string_view part);

}  // namespace quorvane
