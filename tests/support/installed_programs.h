// Whether the programs some tests read outputs with (LibreOffice, pdftotext) are installed, and
// whether they must be. POSIX shells look programs up; on Windows nothing is required.
#pragma once

#include <string>

namespace quorvane::testing {

// Whether the shell finds `program` on PATH.
bool on_path(const std::string& program);

// CI installs LibreOffice for the Linux build only; the Windows build's tests run under Wine,
// where no Windows copy of it exists, so there a test that needs it is skipped like on any
// bare machine. True under CI=true on Linux, where a missing one is a failure.
bool word_processor_required();

}  // namespace quorvane::testing
