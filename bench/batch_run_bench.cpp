// The batch run on a template of about five pages: documents per second, next to the cost of
// merely copying the template file once per record.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "merge/batch_run.h"
#include "support/docx_fixture.h"
#include "support/table_fixture.h"
#include "support/zip_fixture.h"

namespace {

using namespace quorvane;

// One benchmark iteration covers this many records, which is why the rates below multiply by it.
constexpr int kRecords = 500;
constexpr int kMarkers = 10;

// The same text serves as column heading and as marker in the template, so both must come from
// here: marker(3) is "oo字段3oo".
std::string marker(int index)
{
    return "oo字段" + std::to_string(index) + "oo";
}

// About five pages: 120 paragraphs of several runs, some holding markers, and a 12 x 4 table.
std::string five_page_body()
{
    std::string body;
    for (int paragraph = 0; paragraph < 120; ++paragraph) {
        std::string runs;
        runs += testing::run_xml("第" + std::to_string(paragraph) + "段：本合同由双方协商一致订立，", "<w:b/>");
        // The marker goes whole into one run. With 120 paragraphs and 10 markers, each marker
        // stands in 12 paragraphs.
        runs += testing::run_xml("甲方应于约定日期前支付" + marker(paragraph % kMarkers) + "元整，");
        runs += testing::run_xml("乙方应按约定提供服务并开具发票，双方共同遵守本合同的各项条款。",
                                 "<w:i/><w:color w:val=\"333333\"/>");
        body += testing::paragraph_xml(runs);
    }
    std::vector<std::vector<std::string>> cells;
    for (int row = 0; row < 12; ++row) {
        std::vector<std::string> cells_of_row;
        for (int column = 0; column < 4; ++column) {
            cells_of_row.push_back(testing::paragraph_xml(
                testing::run_xml("项目" + std::to_string(row) + "：" + marker((row + column) % kMarkers))));
        }
        cells.push_back(cells_of_row);
    }
    return body + testing::table_xml(cells);
}

struct Fixture {
    // Must stay the first member: the two paths below are initialised from it, in order of
    // declaration.
    testing::TempDir dir;
    std::string template_path = dir.file("合同.docx");
    std::string table_path = dir.file("名单.xlsx");

    Fixture()
    {
        testing::write_binary_file(dir.path() / quorvane::testing::utf8_path("合同.docx"),
                                   testing::make_docx(five_page_body()));
        // Starts with the heading row alone. With the records added the table has 501 rows of 11
        // cells: the name and ten values.
        testing::TableRows rows(1);
        rows[0].push_back(std::string("oo名称oo"));
        for (int index = 0; index < kMarkers; ++index) {
            rows[0].push_back(marker(index));
        }
        for (int record = 0; record < kRecords; ++record) {
            // The number keeps the names apart, and the outputs are named after them, so no two
            // records share a file.
            std::vector<testing::TableCell> row{std::string("客户") + std::to_string(record)};
            for (int index = 0; index < kMarkers; ++index) {
                // No value occurs twice in the table: record 2, index 3 gives "值23", and the last
                // record ends with "值4999".
                row.push_back(std::string("值") + std::to_string(record * kMarkers + index));
            }
            rows.push_back(row);
        }
        testing::write_table(table_path, "替换信息", rows);
    }
};

// Both benchmarks share one folder, template and table, built at the first call. Each fetches it
// before its timed loop, so building it is not measured.
Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_batch_run(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        run_batch(
            f.template_path, f.table_path, [](const std::string&) {}, [](const std::string&) {});
    }
    // A rate is the total divided by the elapsed time: 3 iterations in 6 seconds give 3 * 500 / 6
    // = 250 documents per second.
    state.counters["documents_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
    state.counters["template_bytes"] =
        static_cast<double>(std::filesystem::file_size(f.dir.path() / quorvane::testing::utf8_path("合同.docx")));
}
// Wall-clock time also counts waiting for the disk and work done on other threads, which the CPU
// time of the calling thread would leave out.
BENCHMARK(BM_batch_run)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_copy_template(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        for (int record = 0; record < kRecords; ++record) {
            // Overwriting is needed from the second iteration on, when the copies of the first are
            // still there and copy_file would otherwise throw.
            std::filesystem::copy_file(f.dir.path() / quorvane::testing::utf8_path("合同.docx"),
                                       f.dir.path() / ("copy" + std::to_string(record) + ".docx"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    state.counters["documents_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_copy_template)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
