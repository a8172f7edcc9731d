// Reads a replacement table the way the batch run does and prints its record count and the
// bytes of its values' text: the speed script times it and takes its peak memory.
//
//   read_table TABLE.xlsx
#include <cstdio>
#include <exception>

#include "merge/excel_data.h"
#include "texts/texts.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: read_table TABLE.xlsx\n", stderr);
        return 2;
    }
    try {
        const auto records = quorvane::getExcelData(argv[1], quorvane::texts::kSheetName);
        std::size_t value_bytes = 0;
        for (const auto& record : records) {
            for (std::size_t index = 0; index < record.size(); ++index) {
                value_bytes += record.value(index).size();
            }
        }
        std::printf("%zu records, %zu bytes of values\n", records.size(), value_bytes);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
