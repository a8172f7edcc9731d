/*
 * Words the failures of files, folders, memory and threads as strings. A function that takes a
 * path puts it first and lets about() pick the Chinese or English cause; thread_not_started has no
 * path and goes through either(). Both language forms are handed over before one is dropped, and
 * the caller's reason is inserted as it stands.
 */
#include "texts/file_messages.h"

#include "texts/message_forms.h"

namespace quorvane::texts {

using namespace forms;

std::string file_action_failed(std::string_view path, FileAction action, std::string_view reason)
{
    switch (action) {
    case FileAction::FindFromWorkingFolder:
        return about(path, "从工作文件夹找不到" + bracketed(reason),
                     "cannot be found from the working folder" + bracketed(reason));
    case FileAction::MakeFolder:
        return about(path, "无法创建文件夹" + bracketed(reason), "the folder cannot be made" + bracketed(reason));
    case FileAction::OpenForAppending:
        return about(path, "无法以追加方式打开" + bracketed(reason),
                     "cannot be opened for appending" + bracketed(reason));
    case FileAction::OpenForReading:
        return about(path, "无法打开" + bracketed(reason), "cannot be opened for reading" + bracketed(reason));
    case FileAction::Read:
        return about(path, "无法读取" + bracketed(reason), "cannot be read" + bracketed(reason));
    case FileAction::Write:
        return about(path, "无法写入" + bracketed(reason), "cannot be written" + bracketed(reason));
    case FileAction::SaveToDisk:
        return about(path, "写在这里的内容无法存到磁盘上" + bracketed(reason),
                     "what was written here cannot be saved to disk" + bracketed(reason));
    }
    // Every FileAction returns above, so only a value outside the enum gets here, and it yields an
    // empty message.
    return {};
}

std::string file_not_found(std::string_view path)
{
    return about(path, "没有这个文件", "no such file");
}

std::string file_is_a_folder(std::string_view path)
{
    return about(path, "这是文件夹，不是文件", "a folder, not a file");
}

std::string file_not_regular(std::string_view path)
{
    return about(path, "不是普通文件（是管道、设备或套接字）", "not a regular file (a pipe, a device or a socket)");
}

std::string memory_short_for(std::string_view path, FileAction action)
{
    // Anything other than Write is worded as a read.
    const bool writing = action == FileAction::Write;
    return about(path, writing ? "内存不够，无法写入这个文件" : "内存不够，无法读取这个文件",
                 writing ? "not enough memory to write the file" : "not enough memory to read the file");
}

std::string thread_not_started(ThreadTask task, std::string_view reason)
{
    // What the thread does, in the order of ThreadTask: Chinese, then English.
    static constexpr std::string_view kTasks[][2] = {
        {"填写文档", "fills the documents"},
        {"读取表格", "reads the table"},
        {"读取模板", "reads the template"},
        {"监视 Ctrl-C", "watches for Ctrl-C"},
        {"等待 LibreOffice", "waits for LibreOffice"},
    };
    // The enum value is the row index, so a new ThreadTask needs its row at the same position:
    // WatchForStop is 3 and gives "cannot start the thread that watches for Ctrl-C: " before the
    // reason.
    const auto& does = kTasks[static_cast<int>(task)];
    return either("无法启动" + std::string(does[0]) + "的线程：",
                  "cannot start the thread that " + std::string(does[1]) + ": ") +
        std::string(reason);
}

}  // namespace quorvane::texts
