/*
 * Runs one fuzz input through the real reading and filling code and adds checks of its own. A
 * document is filled twice, once by check_and_change and once by splicing, and both results are
 * compared by trace and by parts. Bad input leaves as the reader's own exception, while a broken
 * promise leaves as std::logic_error.
 */
#include "fuzz/fuzz_inputs.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "formats/docx/document.h"
#include "formats/docx/prepared_template.h"
#include "formats/errors.h"
#include "merge/check_and_change.h"
#include "merge/excel_data.h"
#include "merge/spliced_template.h"
#include "support/zip_fixture.h"

namespace quorvane::fuzzing {

const ReplaceDict& fuzz_record()
{
    // Built on the first call and shared from then on; C++ makes that initialisation safe between
    // threads.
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
    // Copied before the move below empties `bytes`, since the spliced run needs the same template
    // again.
    const std::string template_bytes = bytes;
    std::vector<std::string> trace;
    DocxDocument document = DocxDocument::from_bytes(std::move(bytes), "fuzz.docx");
    check_and_change(document, fuzz_record(), [&](const std::string& line) { trace.push_back(line); });
    std::string output = document.to_bytes();
    try {
        DocxDocument::from_bytes(output, "fuzz-output.docx");
    } catch (const Error& error) {
        // Changes the type on purpose: the fuzz target swallows Error, so passing it on would hide
        // the finding.
        throw std::logic_error(std::string("an accepted template gave an output that does not open: ") + error.what());
    }

    // A batch run splices its copies; they must hold the same parts and give the same trace.
    const auto prepared = std::make_shared<const PreparedTemplate>(template_bytes, "fuzz.docx");
    if (prepared->can_splice()) {
        std::vector<std::string> spliced_trace;
        const SplicedCopy copy =
            SplicedTemplate::make(prepared, fuzz_record().shared_keys())
                ->fill(fuzz_record(), [&](const std::string& line) { spliced_trace.push_back(line); });
        if (spliced_trace != trace) {
            throw std::logic_error("a spliced copy gave other trace lines than check_and_change");
        }
        // Compares unpacked parts, so a difference in the zip bytes alone does not count.
        if (testing::read_zip(copy.to_bytes()) != testing::read_zip(output)) {
            throw std::logic_error("a spliced copy holds other parts than check_and_change gives");
        }
    }
    return output;
}

}  // namespace quorvane::fuzzing
