// The least a batch run can cost on this disk: reads the table as the batch run does, then
// writes the template's own bytes to every output name, each through a temporary file and a
// rename, and ends with one flush of the folder, as the batch run does. Nothing is filled,
// deflated or logged. The speed script times it beside quorvane-batch.
//
//   disk_floor TEMPLATE.docx TABLE.xlsx
#include <cstdio>
#include <exception>
#include <string>

#include "formats/file_system.h"
#include "merge/excel_data.h"
#include "merge/output_naming.h"
#include "texts/texts.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: disk_floor TEMPLATE.docx TABLE.xlsx\n", stderr);
        return 2;
    }
    try {
        const std::string template_path = quorvane::absolute_path(argv[1]);
        const auto records = quorvane::getExcelData(quorvane::absolute_path(argv[2]), quorvane::texts::kSheetName);
        const std::string bytes = quorvane::read_file(template_path);
        for (const auto& record : records) {
            const std::string name(record.find(quorvane::texts::kNameColumn).value_or(""));
            quorvane::write_file_atomically(quorvane::new_word(template_path, name), bytes);
        }
        quorvane::make_durable(quorvane::save_word_path(template_path));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
