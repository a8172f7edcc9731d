/*
 * Pins the run log and trace lines to their exact Chinese wording without choosing a language
 * first, so a changed comma or arrow fails.
 */
#include "texts/texts.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(ProgressLines, ReadAsTheRunLogShowsThem)
{
    EXPECT_EQ(texts::progress_line(3, 1), "共需生成3个替换后的新文件,已替换完成1个，");
    EXPECT_EQ(texts::progress_line(1200, 1200), "共需生成1200个替换后的新文件,已替换完成1200个，");
    EXPECT_EQ(texts::hyphen_line(), "------------------------------");
    // A hyphen is one byte, so size() counts hyphens.
    EXPECT_EQ(texts::hyphen_line().size(), 30u);
}

TEST(TraceLines, ReadAsTheDiagnosticStreamShowsThem)
{
    EXPECT_EQ(texts::run_trace_line(2, "oo名称oo", "李四"), "//****//正在第2行替换:oo名称oo----->李四");
    EXPECT_EQ(texts::table_scan_line(1), "正在扫描第 1 表格");
    EXPECT_EQ(texts::cell_trace_line(3, "oo金额oo", ""), "//****//正在第3表格内替换:oo金额oo----->");
}

}  // namespace
}  // namespace quorvane
