// Compound files (OLE2), as Word and Excel 97–2003 write them and as Office wraps a package
// protected by a password: a header, one sector of allocation table and a directory that
// holds the named streams, with no stream content. Enough to be told apart by its names.
#pragma once

#include <string>
#include <vector>

namespace quorvane::testing {

// A compound file whose directory holds the root entry, then `stream_names`, four entries to
// a 512-byte sector, the sectors chained through the allocation table.
std::string compound_file(const std::vector<std::string>& stream_names);

}  // namespace quorvane::testing
