// The log panel's text right after start-up, written out here on its own so that tests
// compare the window against it rather than against the program's copy.
#pragma once

#include <QString>

namespace quorvane::testing {

inline const QString kInitialLog = QStringLiteral("\n"
                                                  "程序运行提示：\n"
                                                  "##本程序为了统一性，仅针对后缀为\".docx\"和\".xlsx\"的文件。\n"
                                                  "1、如需程序运行说明，请点击菜单栏“文件”--“查看说明文档”\n"
                                                  "2、如需生成模板示例，请点击菜单栏“文件”--“生成模板示例”\n"
                                                  "\n");

}  // namespace quorvane::testing
