// Typed failures of the file adapters. Every message names the file (and, where it helps,
// the part inside the package) and the cause, so it can go to standard error as it is.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvane {

// Base of every failure the core throws.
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

}  // namespace quorvane
