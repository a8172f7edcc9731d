// Reading a large replacement table: getExcelData over 100,000 rows of 20 columns, and the
// sheet reader alone. Reports time per read and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <string>

#include "formats/xlsx/workbook.h"
#include "merge/excel_data.h"
#include "support/zip_fixture.h"

namespace {

constexpr lxw_row_t kRows = 100000;
constexpr lxw_col_t kColumns = 20;
constexpr const char* kSheet = "替换信息";

// Data rows mix what tables hold: unique names, repeated category texts, and numbers.
void write_table(const std::string& path)
{
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, kSheet);
    worksheet_write_string(sheet, 0, 0, "oo名称oo", nullptr);
    for (lxw_col_t column = 1; column < kColumns; ++column) {
        worksheet_write_string(sheet, 0, column, ("oo字段" + std::to_string(column) + "oo").c_str(), nullptr);
    }
    // Row 0 holds the markers, so data rows run from 1 to kRows inclusive and the table gives
    // kRows records, the number BM_getExcelData checks for.
    for (lxw_row_t row = 1; row <= kRows; ++row) {
        worksheet_write_string(sheet, row, 0, ("客户名称" + std::to_string(row)).c_str(), nullptr);
        worksheet_write_string(sheet, row, 1, ("地址 " + std::to_string(row * 7) + " 号").c_str(), nullptr);
        // At most 50 different texts fill these five columns: row 1, column 2 gives 类别3, and so
        // does row 51.
        for (lxw_col_t column = 2; column < 7; ++column) {
            worksheet_write_string(sheet, row, column, ("类别" + std::to_string((row + column) % 50)).c_str(), nullptr);
        }
        for (lxw_col_t column = 7; column < kColumns; ++column) {
            worksheet_write_number(sheet, row, column, row * 1.25 + column, nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::abort();
    }
}

double peak_resident_megabytes()
{
    // ru_maxrss is a high-water mark for the whole process: it does not fall when memory is freed,
    // so a reading also covers what ran earlier.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Written once, in a child process, so the writer's memory stays out of this process's peak.
const std::string& table_path()
{
    // Both are static, so the benchmarks share one table, and the folder object, built first, is
    // destroyed after the path into it.
    static quorvane::testing::TempDir dir;
    static const std::string path = [] {
        const std::string file = dir.file("table.xlsx");
        const pid_t child = fork();
        if (child == 0) {
            write_table(file);
            // _exit skips the static destructors and exit handlers copied from the parent; dir
            // would otherwise be destroyed in the child while the parent still needs it.
            _exit(0);
        }
        int status = 0;
        // The exit code has a meaning only after a normal exit, so WIFEXITED is tested first; an
        // abort in write_table ends the child by a signal and is caught there.
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::abort();
        }
        return file;
    }();
    return path;
}

void BM_getExcelData(benchmark::State& state)
{
    // Fetched before the timed loop: the first call writes the table, which must not count as
    // reading time.
    const std::string& path = table_path();
    state.counters["rss_before_MB"] = peak_resident_megabytes();
    for (auto _ : state) {
        const auto records = quorvane::getExcelData(path, kSheet);
        if (records.size() != kRows) {
            state.SkipWithError("wrong number of records");
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["peak_rss_MB"] = peak_resident_megabytes();
    state.counters["cells"] = static_cast<double>(kRows) * kColumns;
}
BENCHMARK(BM_getExcelData)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_read_sheet(benchmark::State& state)
{
    const std::string& path = table_path();
    for (auto _ : state) {
        // Opening the workbook is inside the timed loop, so the figure covers it along with the
        // sheet.
        const auto sheet = quorvane::XlsxWorkbook::open(path).sheet(kSheet);
        benchmark::DoNotOptimize(sheet.height());
    }
    state.counters["peak_rss_MB"] = peak_resident_megabytes();
}
BENCHMARK(BM_read_sheet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
