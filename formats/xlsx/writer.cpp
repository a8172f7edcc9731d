/*
 * Gathers sheets and their texts in memory and writes them as one workbook through libxlsxwriter.
 * Adding sheets and texts only appends to sheets_, so names and cell positions are first judged
 * when close() replays them in the order they were added. The replay goes to a temporary path,
 * while failures name the path the caller gave.
 */
#include "formats/xlsx/writer.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "formats/file_system.h"
#include "texts/file_messages.h"
#include "texts/package_messages.h"

namespace quorvane {
namespace {

// Frees the workbook when write_to throws halfway; before workbook_close the handle gives it up,
// so it is not freed twice.
struct WorkbookDeleter {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookHandle = std::unique_ptr<lxw_workbook, WorkbookDeleter>;

// libxlsxwriter reports a file it cannot create on standard error by itself. Creating the
// file first turns that case into our own description alone.
void create_empty_file(const std::string& temporary_path, const std::string& reported_path)
{
    // The stream closes when the function returns, before libxlsxwriter opens the same path.
    std::ofstream file(native_path(temporary_path), std::ios::binary | std::ios::trunc);
    if (!file) {
        throw FileAccessError(texts::file_action_failed(reported_path, texts::FileAction::Write, std::strerror(errno)));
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
    // A text belongs to the last sheet, so add_sheet must have been called first.
    if (sheets_.empty()) {
        throw WorkbookContentError(texts::cell_before_any_sheet(path_));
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
        throw FileAccessError(texts::workbook_not_created(path_));
    }
    // Names are checked one by one as sheets are added, since libxlsxwriter also refuses a name
    // already in the workbook.
    for (const Sheet& sheet : sheets_) {
        // Checked first: a refused name would otherwise be reported by libxlsxwriter as well.
        const lxw_error refused = workbook_validate_sheet_name(workbook.get(), sheet.name.c_str());
        if (refused != LXW_NO_ERROR) {
            throw WorkbookContentError(texts::sheet_name_refused(path_, sheet.name, lxw_strerror(refused)));
        }
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), sheet.name.c_str());
        if (worksheet == nullptr) {
            throw FileAccessError(texts::sheet_not_added(path_, sheet.name));
        }
        for (const Cell& cell : sheet.cells) {
            const lxw_error error =
                worksheet_write_string(worksheet, cell.row, cell.column, cell.text.c_str(), nullptr);
            if (error != LXW_NO_ERROR) {
                // Positions are stored from zero but reported from one: row 0, column 2 is shown
                // as row 1, column 3.
                throw WorkbookContentError(
                    texts::cell_refused(path_, sheet.name, cell.row + 1, cell.column + 1, lxw_strerror(error)));
            }
        }
    }
    // workbook_close frees the workbook whatever the outcome.
    const lxw_error error = workbook_close(workbook.release());
    // libxlsxwriter assembles the file only while closing, so a full disk, for example, shows up
    // here and not in the loop above.
    if (error != LXW_NO_ERROR) {
        throw FileAccessError(texts::workbook_not_written(path_, lxw_strerror(error)));
    }
}

}  // namespace quorvane
