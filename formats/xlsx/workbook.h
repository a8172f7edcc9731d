// An .xlsx workbook opened for reading: it finds a sheet by its exact name and reads that
// sheet's cell values whole. Failures are typed (formats/errors.h) and name the file:
// FileNotFoundError, FileAccessError, NotAPackageError, DamagedPackageError (naming the part)
// and SheetNotFoundError (quoting the name).
//
// XML is read without document type processing: no entity is expanded and nothing outside the
// package is ever loaded. One workbook belongs to one thread at a time; the sheets it returns
// stand on their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/package/package.h"
#include "formats/xlsx/sheet.h"

namespace quorvane {

class XlsxWorkbook {
public:
    // Reads the file at `path` and the workbook's list of sheets.
    static XlsxWorkbook open(const std::string& path);

    // The sheet names in workbook order.
    std::vector<std::string> sheet_names() const;

    // The sheet whose name equals `name` character for character (case included, no trimming).
    XlsxSheet sheet(std::string_view name) const;

private:
    struct SheetEntry {
        std::string name;
        std::string part;  // empty when the sheet's relationship is missing
    };

    XlsxWorkbook(Package package, std::string workbook_part, std::vector<SheetEntry> sheets,
                 std::string shared_strings);

    Package package_;
    std::string workbook_part_;
    std::vector<SheetEntry> sheets_;
    std::string shared_strings_part_;  // empty when the workbook has no shared string table
};

}  // namespace quorvane
