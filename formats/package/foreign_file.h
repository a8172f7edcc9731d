// Files that are no Office Open XML package but that users keep beside them and pick by
// mistake: Word and Excel 97–2003 files, Office files protected by a password (which are
// compound files too, holding the encrypted package), and OpenDocument files. Naming what
// they are tells the user what to do: save the file anew, as .docx or .xlsx, without a
// password. Pure: the caller hands the bytes in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "texts/package_messages.h"

namespace quorvane {

// Whether `head`, a file's first bytes, begins a compound file (OLE2).
bool is_compound_file(std::string_view head);

// Reads up to `count` bytes from `offset`, fewer where the file ends.
using FileReader = std::function<std::string(std::uint64_t offset, std::size_t count)>;

// What a compound file is, as the message says it after the file name, for a file that should
// have been `kind`. Reads the header and the first few sectors of the
// directory only: a few KiB however large the file is.
std::string describe_compound_file(const FileReader& read, texts::PackageType kind);

// What an OpenDocument file is, from the content of its "mimetype" entry, or nullopt when the
// content names no OpenDocument type.
std::optional<std::string> describe_opendocument(std::string_view mimetype, texts::PackageType kind);

}  // namespace quorvane
