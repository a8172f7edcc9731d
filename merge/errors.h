// Typed failures of the merge layer, beside those of the formats it reads and writes. Like
// them, every message names the file and the cause, and can go to standard error as it is.
#pragma once

#include "formats/errors.h"

namespace quorvane {

// The table would give more than the bounds of merge/excel_data.h.
class TableTooLargeError : public Error {
public:
    using Error::Error;
};

// A table cell holds text no document can take.
class RefusedValueError : public Error {
public:
    using Error::Error;
};

// The record has no "oo名称oo" key, so its output cannot be named.
class MissingNameColumnError : public Error {
public:
    using Error::Error;
};

// The name value would place the output outside the template's folder, or holds a character
// no file name may hold.
class RefusedNameError : public Error {
public:
    using Error::Error;
};

// An output of the run would replace a file the run reads or appends to: the template, the
// table or the log.
class OutputReplacesInputError : public Error {
public:
    using Error::Error;
};

// A mended copy of a template would replace a file that is already there.
class MendedCopyExistsError : public Error {
public:
    using Error::Error;
};

}  // namespace quorvane
