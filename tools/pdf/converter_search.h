// Finding the LibreOffice program that turns the filled documents into PDFs. Reads the
// environment and looks files up; any thread.
#pragma once

#include <optional>
#include <string>

#include "formats/errors.h"

namespace quorvane::tools {

// No converter where it was looked for. The message is one line: where it was looked for and
// how to install one.
class ConverterMissingError : public Error {
public:
    using Error::Error;
};

// The converter's path: `given` when it names a program that may be run; otherwise "soffice"
// or "libreoffice" on PATH, then the folders LibreOffice installs itself into. Throws
// ConverterMissingError when `given` names no program or, without it, none is found.
std::string find_converter(const std::optional<std::string>& given);

}  // namespace quorvane::tools
