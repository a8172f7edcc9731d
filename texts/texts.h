// Every text the user sees, in one place: the window's captions, menu entries and log lines,
// the run log's progress lines, the diagnostic trace lines, the sheet the table is read from
// and the sample file names. UTF-8 throughout; the window converts to QString where it shows
// them. No Qt here: the core, the window and the command-line driver all include this header.
// Constants and pure functions only, so any thread may use them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::texts {

// Window.
inline constexpr char kWindowTitle[] = "Excel-Quorvane V1.0";
inline constexpr char kFileMenu[] = "文件";
inline constexpr char kMakeSamplesEntry[] = "生成模板示例";
inline constexpr char kShowInstructionsEntry[] = "查看说明文档";
inline constexpr char kWordCaption[] = "Word模板";
inline constexpr char kExcelCaption[] = "Excel替换信息表";
inline constexpr char kWordPrompt[] = "请选择 Word 文件路径";
inline constexpr char kExcelPrompt[] = "请选择 Excel 文件路径";
inline constexpr char kChooseWordButton[] = "选择 Word文件";
inline constexpr char kChooseExcelButton[] = "选择Excel文件";
inline constexpr char kStartButton[] = "开始";
inline constexpr char kClearButton[] = "清空显示";
inline constexpr char kExitButton[] = "退出";
inline constexpr char kLogFrame[] = "程序运行信息";

// The log panel's initial text; it does not go through the run log, so it has no prefix.
inline constexpr char kInitialLog[] = "\n"
                                      "程序运行提示：\n"
                                      "##本程序为了统一性，仅针对后缀为\".docx\"和\".xlsx\"的文件。\n"
                                      "1、如需程序运行说明，请点击菜单栏“文件”--“查看说明文档”\n"
                                      "2、如需生成模板示例，请点击菜单栏“文件”--“生成模板示例”\n"
                                      "\n";

// Run log.
inline constexpr char kLogPrefix[] = "#";
inline constexpr char kClearedNotice[] = "------------------已清空历时信息显示-----------------------";

// File choice.
inline constexpr char kDialogTitle[] = "选择文件";
inline constexpr char kWordAccepted[] = "选定的Word模板文件为:  ";
inline constexpr char kWordCancelled[] = "未选择Word文件";
inline constexpr char kWordRejected[] = "不是WORD文件,请重新选择";
inline constexpr char kExcelAccepted[] = "选定的Excel文件为:  ";
inline constexpr char kExcelCancelled[] = "未选择Excel文件";
inline constexpr char kExcelRejected[] = "不是Excel文件,请重新选择";

// File menu.
inline constexpr char kSampleTemplateDone[] = "已完成示例word模板，在本程序的根目录下";
inline constexpr char kSampleTableDone[] = "已完成示例excel替换信息表，在本程序的根目录下";

// The same, when the samples went to `folder` because the program's own folder is a system
// folder or may not be written to.
inline std::string sample_template_done_in(std::string_view folder)
{
    return "已完成示例word模板，在" + std::string(folder) + "目录下";
}

inline std::string sample_table_done_in(std::string_view folder)
{
    return "已完成示例excel替换信息表，在" + std::string(folder) + "目录下";
}

// The instructions text: a line feed, then 22 lines each ended by a line feed.
inline constexpr char kInstructions[] =
    "\n"
    "本程序的功能是：批量将Execl中自定义的任意字段在Word替换。\n"
    "主要是以下几个步骤：\n"
    "1、建立Excel替换字段信息，可以任意多个字段。\n"
    "2、建立Word模板，模板中已经定义好了需要替换的字段。\n"
    "\n"
    "运行模拟：\n"
    "1、Word模板已经做好，其中有3处需要批量替换（比如工资表），分别是姓名，表格中的金额，"
    "落款日期（建议使用标记符号，如oo名称oo）\n"
    "2、在Excel信息表中，第一行表头，放置以上oo名称oo，oo金额oo，oo落款日期oo字段名称，"
    "下方对应填写李四，王五，300，400，5月1日，5月1日等\n"
    "\n"
    "至此，程序就可以运行了。运行后分别生成Word模板文件名+后缀首列信息的文件。"
    "对应以上就是：Word模板-李四，Word模板-王五\n"
    "\n"
    "注意：\n"
    "1、标识符，用不用都可以，使用的话更容易对Word进行排版，比如oo关键字oo,aa关键字aa\n"
    "2、excel的第一列将作为生成后的后缀名称，可以用序号标识也可以。如12345。\n"
    "3、为了保证字符替换无误，默认仅对WORD中的一层表格适用。表格中嵌套的表格替换信息不一定准确。\n"
    "4、WORD中可以设置格式，颜色字体等。替换后不影响其格式。\n"
    "5、EXCEL中的标识字符如果在WORD没有，则不进行任何操作\n"
    "6、WORD模板和EXCEL模板仅是示例，可以自行制作复核要求的模板。\n"
    "*1*但是EXCEL表格的A1单元格必须使用“oo名称oo”，工作表名（非工作薄）必须为“替换信息”，如示例所示\n"
    "*2*但是EXCEL表格的A1单元格必须使用“oo名称oo”，工作表名（非工作薄）必须为“替换信息”，如示例所示\n"
    "*3*但是EXCEL表格的A1单元格必须使用“oo名称oo”，工作表名（非工作薄）必须为“替换信息”，如示例所示\n"
    "                                  重要的事情说3遍\n";

// The replacement table: the sheet it is read from and the column that names the outputs.
inline constexpr std::string_view kSheetName = "替换信息";
inline constexpr std::string_view kNameColumn = "oo名称oo";

// The two samples, in the program folder.
inline constexpr std::string_view kSampleTemplateFile = "示例word模板.docx";
inline constexpr std::string_view kSampleTableFile = "示例excel替换信息表.xlsx";

// The progress line after record `done` of `count` has been saved.
inline std::string progress_line(std::size_t count, std::size_t done)
{
    return "共需生成" + std::to_string(count) + "个替换后的新文件,已替换完成" + std::to_string(done) + "个，";
}

// The line of 30 hyphens that follows each progress line.
inline std::string hyphen_line()
{
    return std::string(30, '-');
}

// Diagnostic trace lines of the marker replacement: a replacement in run `run_number` of a
// paragraph, the start of table `table_number`'s scan, a replacement in one of its cells.
// Made in one allocation: a run writes dozens of these for each document.
inline std::string replacement_line(std::string_view before_number, std::size_t number, std::string_view after_number,
                                    std::string_view key, std::string_view value)
{
    constexpr std::string_view arrow = "----->";
    const std::string number_text = std::to_string(number);
    std::string line;
    line.reserve(before_number.size() + number_text.size() + after_number.size() + key.size() + arrow.size() +
                 value.size());
    line.append(before_number).append(number_text).append(after_number);
    line.append(key).append(arrow).append(value);
    return line;
}

inline std::string run_trace_line(std::size_t run_number, std::string_view key, std::string_view value)
{
    return replacement_line("//****//正在第", run_number, "行替换:", key, value);
}

inline std::string table_scan_line(std::size_t table_number)
{
    return "正在扫描第 " + std::to_string(table_number) + " 表格";
}

inline std::string cell_trace_line(std::size_t table_number, std::string_view key, std::string_view value)
{
    return replacement_line("//****//正在第", table_number, "表格内替换:", key, value);
}

}  // namespace quorvane::texts
