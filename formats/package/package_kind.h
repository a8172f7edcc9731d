// What a file given as a template or a table is, told from the names in its zip's central
// directory before anything else of it is read: a word-processing document holds
// word/document.xml, a workbook xl/workbook.xml. So the driver can say that the two were given
// the wrong way round, instead of failing later on the wrong file. Any thread.
#pragma once

#include <string>

namespace quorvane {

enum class PackageKind { Document, Workbook, Unknown };

// Reads at most the last 64 KiB of the file at `path`, where the central directory of an
// Office package stands. Unknown for every file it cannot tell, read or make sense of: such a
// file is left to the run, which says what is wrong with it.
PackageKind package_kind(const std::string& path);

}  // namespace quorvane
