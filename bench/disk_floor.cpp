// The least a batch run can cost on this disk: reads the table as the batch run does, then
// writes the template's own bytes to every output name, each through a temporary file and a
// rename, and ends with one flush of the folder. Nothing is filled, deflated or logged. With
// --flush-behind the folder is also flushed in the background while the files are written,
// as the batch run does (FlushingBehind). The speed script times both beside quorvane-batch.
//
//   disk_floor [--flush-behind] TEMPLATE.docx TABLE.xlsx
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "formats/file_system.h"
#include "formats/flushing_behind.h"
#include "merge/excel_data.h"
#include "merge/output_naming.h"
#include "texts/texts.h"

int main(int argc, char** argv)
{
    const bool flush_behind = argc == 4 && std::string_view(argv[1]) == "--flush-behind";
    if (argc != 3 && !flush_behind) {
        std::fputs("usage: disk_floor [--flush-behind] TEMPLATE.docx TABLE.xlsx\n", stderr);
        return 2;
    }
    char** const files = argv + (flush_behind ? 2 : 1);
    try {
        const std::string template_path = quorvane::absolute_path(files[0]);
        const auto records = quorvane::getExcelData(quorvane::absolute_path(files[1]), quorvane::texts::kSheetName);
        const std::string bytes = quorvane::read_file(template_path);
        const std::string folder = quorvane::save_word_path(template_path);
        std::optional<quorvane::FlushingBehind> flushing;
        if (flush_behind) {
            flushing.emplace(folder);
        }
        for (const auto& record : records) {
            const std::string name(record.find(quorvane::texts::kNameColumn).value_or(""));
            quorvane::write_file_atomically(quorvane::new_word(template_path, name), bytes);
        }
        if (flushing) {
            flushing->finish();
        } else {
            quorvane::make_durable(folder);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
