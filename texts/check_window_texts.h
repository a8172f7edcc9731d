// Every text of the check window, quorvane-check, that the main window's texts do not already
// hold: its title, its buttons, its list and its status lines. The file choice shares the main
// window's captions, prompts, dialog title and choice lines (texts.h); the findings and the
// mend's result are the check's own lines (check_texts.h). Chinese only, like the main window.
// Constants and pure functions only, so any thread may use them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::texts {

inline constexpr char kCheckWindowTitle[] = "Excel-Quorvane 模板检查";
inline constexpr char kCheckButton[] = "检查";
inline constexpr char kMendButton[] = "修复模板";
inline constexpr char kFindingsFrame[] = "检查结果";
// Stands in the status line until the first check; it also tells that files may be dropped.
inline constexpr char kCheckWindowHint[] = "选择或拖入 Word 模板（.docx）和 Excel 替换信息表（.xlsx），再点“检查”";

inline constexpr char kChooseBothFirst[] = "请先选择 Word 模板和 Excel 替换信息表";
inline constexpr char kChecking[] = "正在检查……";
inline constexpr char kNothingFound[] = "没有发现问题";
inline constexpr char kMending[] = "正在修复模板……";
inline constexpr char kDropRejected[] = "拖入的文件既不是 .docx 也不是 .xlsx 文件，未选择";

inline std::string findings_count_line(std::size_t count)
{
    return "发现" + std::to_string(count) + "个问题，见上面的列表";
}

inline std::string check_failed_line(std::string_view description)
{
    return "检查没有完成：" + std::string(description);
}

// A mended copy is never written over an existing file: the user moves that one first.
inline std::string mended_copy_exists_line(std::string_view path)
{
    return "没有修复：已有文件" + std::string(path) + "，请先把它移走或改名";
}

inline std::string mend_failed_line(std::string_view description)
{
    return "没有修复：" + std::string(description);
}

}  // namespace quorvane::texts
