// Typed failures of the file adapters, every one the formats throw. Every message names the
// file (and, where it helps, the part inside the package) and the cause, so it can go to
// standard error as it is. The merge layer's own are in merge/errors.h.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvane {

// Base of every failure the core throws for what it was given. A broken promise between parts
// of the code, never caused by a file, is a std::logic_error (or std::invalid_argument) instead,
// and std::bad_alloc stays what it is until a file's reader or writer names the file.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The path names no existing file.
class FileNotFoundError : public Error {
public:
    using Error::Error;
};

// The file exists but is not a zip package at all.
class NotAPackageError : public Error {
public:
    using Error::Error;
};

// The package is a zip but a part is missing, unreadable or not well-formed XML.
class DamagedPackageError : public Error {
public:
    using Error::Error;
};

// The package is sound but of a kind that is not filled in: macro-enabled, or a template.
class UnsupportedDocumentError : public Error {
public:
    using Error::Error;
};

// The workbook has no sheet of the requested name.
class SheetNotFoundError : public Error {
public:
    using Error::Error;
};

// A document asks for a style it does not define.
class StyleNotFoundError : public Error {
public:
    using Error::Error;
};

// A file could not be read or written (permissions, missing folder, refused name, full disk).
class FileAccessError : public Error {
public:
    using Error::Error;
};

// Running out of memory while reading or writing a file.
class OutOfMemoryError : public Error {
public:
    using Error::Error;
};

// The system would not give what the program needs to go on, such as a thread.
class ResourceError : public Error {
public:
    using Error::Error;
};

// A package cannot be built from what it was given: an entry that cannot be copied or that
// passes the zip format's bounds.
class PackageBuildError : public Error {
public:
    using Error::Error;
};

// A table is asked for a cell it does not have.
class CellNotFoundError : public Error {
public:
    using Error::Error;
};

// A table of no rows or no columns is asked for.
class EmptyTableError : public Error {
public:
    using Error::Error;
};

// The workbook refuses what it was given: a sheet name Excel does not allow, a cell outside
// the sheet, a text too long for a cell.
class WorkbookContentError : public Error {
public:
    using Error::Error;
};

}  // namespace quorvane
