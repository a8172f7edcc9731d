// An .xlsx workbook opened for reading: it finds a sheet by its exact name and reads that
// sheet's cell values, whole or cell by cell. Failures are typed (formats/errors.h) and name
// the file: FileNotFoundError, FileAccessError, NotAPackageError, DamagedPackageError (naming
// the part) and SheetNotFoundError (quoting the name).
//
// XML is read without document type processing: no entity is expanded and nothing outside the
// package is ever loaded. One workbook belongs to one thread at a time; the sheets it returns
// stand on their own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/package/package.h"
#include "formats/xlsx/shared_strings.h"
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

    // Reads the same sheet cell by cell as its part unpacks, for readers that would rather not
    // hold the whole sheet: hands `take_strings` the workbook's shared strings (empty when it has
    // none) before any cell, then `take_cell` every cell that holds a value, in the order the
    // part stores them. Fails as sheet() does, at the same points.
    void read_cells(std::string_view name, const std::function<void(const SharedStrings& strings)>& take_strings,
                    const std::function<void(const SheetCell& cell)>& take_cell) const;

private:
    // The worksheet part of sheet `name`.
    const std::string& sheet_part(std::string_view name) const;
    // A shared string table that the relationships name but the package lacks is an error
    // only for a cell that indexes it, as office suites read such workbooks: until then it
    // reads as empty.
    bool shared_strings_missing() const;
    SharedStrings shared_strings() const;
    // The part of a missing shared string table; empty when the table is there or none is named.
    std::string_view missing_strings_part() const;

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
