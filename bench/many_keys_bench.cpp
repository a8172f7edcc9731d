// Filling one copy of a five-page template whose table has 20 or 500 keys, of which the same
// ten occur in the template: the cost of a copy must not grow with the keys that do not occur.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "merge/template_cache.h"
#include "support/docx_fixture.h"
#include "support/zip_fixture.h"

namespace {

using namespace quorvane;

constexpr int kOccurring = 10;

std::string marker(int index)
{
    return "oo字段" + std::to_string(index) + "oo";
}

std::string body()
{
    std::string body;
    for (int paragraph = 0; paragraph < 120; ++paragraph) {
        body += testing::paragraph_xml(
            testing::run_xml("第" + std::to_string(paragraph) + "段：本合同由双方协商一致订立，", "<w:b/>") +
            testing::run_xml("甲方应于约定日期前支付" + marker(paragraph % kOccurring) + "元整。"));
    }
    return body;
}

void BM_fill_copy(benchmark::State& state)
{
    const testing::TempDir dir;
    testing::write_binary_file(dir.path() / quorvane::testing::utf8_path("合同.docx"), testing::make_docx(body()));
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int index = 0; index < state.range(0); ++index) {
        pairs.emplace_back(marker(index), "值" + std::to_string(index));
    }
    const ReplaceDict record = ReplaceDict::from_pairs(pairs);
    TemplateCache cache;
    cache.read(dir.file("合同.docx"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.fill(record, [](const std::string&) {}).to_bytes());
    }
    state.counters["keys"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_fill_copy)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
