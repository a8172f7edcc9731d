#include "fuzz/fuzz_inputs.h"

#include <stdexcept>

#include "formats/docx/document.h"
#include "formats/errors.h"
#include "merge/check_and_change.h"
#include "merge/excel_data.h"

namespace quorvane::fuzzing {

const ReplaceDict& fuzz_record()
{
    static const ReplaceDict record = ReplaceDict::from_pairs({
        {"oo名称oo", "李四"},
        {"oo金额oo", "300"},
        {"oo关键字oo", "甲\n乙"},
        {"oo落款日期oo", ""},
        {"甲\t乙", "A\tB"},
        {"乙\n丙", "丁"},
        {"比如这个", "替换为那个1"},
        {"k", "v"},
    });
    return record;
}

std::size_t read_table(const std::string& path)
{
    return getExcelData(path, kFuzzSheetName).size();
}

std::string fill_document(std::string bytes)
{
    DocxDocument document = DocxDocument::from_bytes(std::move(bytes), "fuzz.docx");
    check_and_change(document, fuzz_record(), [](const std::string&) {});
    std::string output = document.to_bytes();
    try {
        DocxDocument::from_bytes(output, "fuzz-output.docx");
    } catch (const Error& error) {
        throw std::logic_error(std::string("an accepted template gave an output that does not open: ") +
                               error.what());
    }
    return output;
}

}  // namespace quorvane::fuzzing
