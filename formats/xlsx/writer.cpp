#include "formats/xlsx/writer.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "formats/file_system.h"

namespace quorvane {
namespace {

struct WorkbookDeleter {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookHandle = std::unique_ptr<lxw_workbook, WorkbookDeleter>;

std::string cause(lxw_error error)
{
    return std::string(" (") + lxw_strerror(error) + ")";
}

// libxlsxwriter reports a file it cannot create on standard error by itself. Creating the
// file first turns that case into our own description alone.
void create_empty_file(const std::string& temporary_path, const std::string& reported_path)
{
    std::ofstream file(native_path(temporary_path), std::ios::binary | std::ios::trunc);
    if (!file) {
        throw FileAccessError(reported_path + ": cannot be written (" + std::strerror(errno) + ")");
    }
}

}  // namespace

XlsxWriter::XlsxWriter(std::string path) : path_(std::move(path)) {}

void XlsxWriter::add_sheet(std::string_view name)
{
    sheets_.push_back(Sheet{std::string(name), {}});
}

void XlsxWriter::write_text(std::uint32_t row, std::uint16_t column, std::string_view text)
{
    if (sheets_.empty()) {
        throw WorkbookContentError(path_ + ": a cell text comes before any sheet");
    }
    sheets_.back().cells.push_back(Cell{row, column, std::string(text)});
}

void XlsxWriter::close()
{
    write_path_atomically(path_, [this](const std::string& temporary) { write_to(temporary); });
}

void XlsxWriter::write_to(const std::string& temporary_path) const
{
    create_empty_file(temporary_path, path_);
    WorkbookHandle workbook(workbook_new(temporary_path.c_str()));
    if (!workbook) {
        throw FileAccessError(path_ + ": cannot create the workbook (out of memory)");
    }
    for (const Sheet& sheet : sheets_) {
        // Checked first: a refused name would otherwise be reported by libxlsxwriter as well.
        const lxw_error refused = workbook_validate_sheet_name(workbook.get(), sheet.name.c_str());
        if (refused != LXW_NO_ERROR) {
            throw WorkbookContentError(path_ + ": sheet name \"" + sheet.name + "\" refused" +
                                       cause(refused));
        }
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), sheet.name.c_str());
        if (worksheet == nullptr) {
            throw FileAccessError(path_ + ": cannot add the sheet \"" + sheet.name + "\"");
        }
        for (const Cell& cell : sheet.cells) {
            const lxw_error error =
                worksheet_write_string(worksheet, cell.row, cell.column, cell.text.c_str(), nullptr);
            if (error != LXW_NO_ERROR) {
                throw WorkbookContentError(path_ + ": sheet \"" + sheet.name + "\", row " +
                                           std::to_string(cell.row + 1) + ", column " +
                                           std::to_string(cell.column + 1) + " refused" +
                                           cause(error));
            }
        }
    }
    // workbook_close frees the workbook whatever the outcome.
    const lxw_error error = workbook_close(workbook.release());
    if (error != LXW_NO_ERROR) {
        throw FileAccessError(path_ + ": cannot be written" + cause(error));
    }
}

}  // namespace quorvane
