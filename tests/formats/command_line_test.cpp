// The process edge on Windows: every program's manifest makes UTF-8 its ANSI code page, so
// narrow system calls take the UTF-8 the program speaks inside, whatever the system's own code
// page is (936 on a Chinese Windows, 1252 on a Western one).
#include "formats/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>

namespace quorvane {
namespace {

TEST(Manifest, MakesUtf8TheAnsiCodePage)
{
    wchar_t system_code_page[16] = {};
    GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, system_code_page, 16);
    std::printf("the system's ANSI code page: %ls\n", system_code_page);
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

}  // namespace
}  // namespace quorvane
#endif
