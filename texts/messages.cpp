/*
 * Words the driver's usage errors, help, progress and summary, and the failures of tables, names,
 * outputs and stops. Functions that name a file first go through about(); the others use either()
 * or, for the help, branch on chinese(). Some results are whole lines that already start with
 * "quorvane-batch: ", others are fragments: an option error reads on inside usage_line, a cell's
 * cause inside value_refused. Nothing is printed or stored here, and only batch_help adds a
 * closing newline.
 */
#include "texts/messages.h"

#include <cstdio>

#include "texts/message_forms.h"

namespace quorvane::texts {

using namespace forms;

namespace {

// The short form shown after a usage error. batch_help spells out its own synopsis in each
// language, so a change to the operands, --log or --quiet touches three places.
constexpr std::string_view kUsage = "quorvane-batch [--log FILE] [--quiet] TEMPLATE.docx TABLE.xlsx";

}  // namespace

// Puts the program's name before the error and the short usage after it, as in "quorvane-batch:
// unknown option --x; usage: ...". The argument must already be in the message language and carry
// no program name, or the name would appear twice.
std::string usage_line(std::string_view what_is_wrong)
{
    return "quorvane-batch: " + std::string(what_is_wrong) + either("；用法：", "; usage: ") + std::string(kUsage);
}

// The option leads the sentence in both languages, so it stays outside either().
std::string option_needs_file(std::string_view option)
{
    return std::string(option) + either(" 后面要跟一个文件", " needs a file");
}

// Returns a bare fragment, without the program's name or the usage, which usage_line adds.
std::string unknown_option(std::string_view option)
{
    return either("没有选项 " + std::string(option), "unknown option " + std::string(option));
}

std::string files_missing()
{
    return either("需要一个模板和一个表格", "a template and a table are needed");
}

std::string files_too_many()
{
    return either("只接受一个模板和一个表格", "only a template and a table are taken");
}

std::string check_and_mend_together()
{
    return either("--check 和 --mend 一次只能用一个", "--check and --mend are taken one at a time");
}

// The first argument is the option that cannot stand alone, the second the one it depends on:
// "--json" and "--check" give "--json goes with --check".
std::string option_goes_with(std::string_view option, std::string_view with)
{
    return either(std::string(option) + " 只能和 " + std::string(with) + " 一起用",
                  std::string(option) + " goes with " + std::string(with));
}

std::string run_options_with_check_or_mend()
{
    return either("--log 和 --quiet 用于运行，不能和 --check 或 --mend 一起用",
                  "--log and --quiet go with a run, not with --check or --mend");
}

// Each language has one complete text, made of adjacent literals that the compiler joins, so an
// option, default or exit status changed in one must be changed in the other too. The numbers,
// such as the 30 seconds of --pdf-timeout, are typed into the words and follow no constant.
std::string batch_help()
{
    if (chinese()) {
        return "用法：quorvane-batch [--log FILE] [--quiet] [--pdf | --pdf-only] [--soffice PATH]\n"
               "                      [--pdf-timeout SECONDS] TEMPLATE.docx TABLE.xlsx\n"
               "      quorvane-batch --check [--json] TEMPLATE.docx TABLE.xlsx\n"
               "      quorvane-batch --mend [--output FILE] TEMPLATE.docx TABLE.xlsx\n"
               "      quorvane-batch --help | --version\n"
               "\n"
               "用 TABLE.xlsx 中工作表“替换信息”的每一行数据填写一份 TEMPLATE.docx，与窗口中的\n"
               "“开始”按钮相同。第一行是标记；每份文档写在模板旁边，名为 TEMPLATE-NAME.docx，\n"
               "NAME 取自“oo名称oo”列。标准输出依次写出表格、模板和每份输出的路径，\n"
               "以及每处替换的跟踪行。\n"
               "\n"
               "选项：\n"
               "  --log FILE    把运行记录按窗口信息栏的样子追加到 FILE；不给就不写记录。\n"
               "                FILE 不能是两个输入文件之一。\n"
               "  -q, --quiet   不写替换的跟踪行；路径行照写\n"
               "  --pdf         每份文档旁边再生成一份 TEMPLATE-NAME.pdf：用 LibreOffice 在后台转换，\n"
               "                同时运行几个（每个处理器核一个，视内存而定），各用临时文件夹中自己的\n"
               "                配置；每份 PDF 在标准输出多写一行它的路径。每份 PDF 先检查再放到位。\n"
               "                没有 LibreOffice 时什么也不写（退出状态 1）\n"
               "  --pdf-only    只生成 PDF：文档在私有的临时文件夹中生成（标准输出中的路径指向那里），\n"
               "                用完即删\n"
               "  --soffice PATH  与 --pdf 或 --pdf-only 一起：LibreOffice 程序；不给时在 PATH 和\n"
               "                LibreOffice 的安装位置中寻找 soffice 或 libreoffice\n"
               "  --pdf-timeout SECONDS  与 --pdf 或 --pdf-only 一起：LibreOffice 转换一份文档最多\n"
               "                可用的时间（默认 30 秒；n 份一批就是 n 倍）。超时或中途退出的\n"
               "                LibreOffice 会被结束，它的文档逐份重试；再次失败的文档结束运行\n"
               "                （退出状态 1），并说明是哪一行\n"
               "  --check       什么也不写；像运行那样读两个文件，运行会漏掉或出错的每件事写一行：\n"
               "                被分在几段文字里或放在运行不去的地方的标记，像标记却没有列的文字，\n"
               "                重复、为空或不能用作文件名的名称，过长或被其他程序打开的输出，\n"
               "                数字和日期，以及会让运行停止的原因。\n"
               "                用户语言是中文时用中文，否则用英文\n"
               "  --json        与 --check 一起：同样的结果写成一个 JSON 文档\n"
               "  --mend        在模板旁边写出 TEMPLATE.已修复.docx：表格中被分在只差看不见的格式的\n"
               "                几段文字里的标记合成一段；模板本身从不改写，已有的副本从不覆盖\n"
               "  --output FILE 与 --mend 一起：把修复后的模板写到 FILE\n"
               "  -h, --help    显示本说明后退出\n"
               "  --version     显示版本后退出\n"
               "  --            选项到此为止，用于以“-”开头的文件名\n"
               "\n"
               "标准错误是终端时，进度条留在最后一行，运行结束时换成一行小结：\n"
               "写了几份文档、写在哪个文件夹、用了多少时间。\n"
               "\n"
               "环境变量：\n"
               "  QUORVANE_LANGUAGE  zh 或 en：消息用中文或英文，不看系统的语言设置\n"
               "\n"
               "退出状态：\n"
               "  0  每一行的文档都已写出\n"
               "  1  出错，标准错误上有一行说明；出错前写出的文档保留，没有写了一半的文档\n"
               "  2  参数不对，包括模板和表格的位置放反了\n"
               "  3  与 --check 一起：运行能完成，但上面说的某件事会出问题；\n"
               "     与 --check 一起时，1 表示运行会失败，0 表示什么也没发现\n"
               "  128+N  被信号 N 停止（Ctrl-C 为 130，SIGTERM 为 143，SIGHUP 为 129）：正在保存的\n"
               "     文档会写完，不再开始下一份，标准错误上有一行说明写了几份\n";
    }
    // The sheet "替换信息", the column "oo名称oo" and the suffix 已修复 stay Chinese in the English text,
    // because they are names the user meets in the files and must match exactly.
    return "usage: quorvane-batch [--log FILE] [--quiet] [--pdf | --pdf-only] [--soffice PATH]\n"
           "                      [--pdf-timeout SECONDS] TEMPLATE.docx TABLE.xlsx\n"
           "       quorvane-batch --check [--json] TEMPLATE.docx TABLE.xlsx\n"
           "       quorvane-batch --mend [--output FILE] TEMPLATE.docx TABLE.xlsx\n"
           "       quorvane-batch --help | --version\n"
           "\n"
           "Fills TEMPLATE.docx once for every data row of the sheet \"替换信息\" of TABLE.xlsx,\n"
           "as the window's \"开始\" button does. Row 1 holds the markers; each copy is written\n"
           "beside the template as TEMPLATE-NAME.docx, NAME taken from the column \"oo名称oo\".\n"
           "Standard output receives the paths of the table, the template and every output,\n"
           "and a trace line for every replacement.\n"
           "\n"
           "options:\n"
           "  --log FILE    append the run log, as the window's log panel shows it, to FILE;\n"
           "                without it no log is written. FILE may be neither input.\n"
           "  -q, --quiet   leave out the replacement trace lines; the path lines stay\n"
           "  --pdf         also make TEMPLATE-NAME.pdf beside every document, with LibreOffice\n"
           "                run headless, several at once (one per core, as memory allows), each\n"
           "                with a profile of its own in a temporary folder; standard output gets\n"
           "                one more line per PDF, its path. Every PDF is checked before it is put\n"
           "                in place. Without LibreOffice nothing is written (exit status 1)\n"
           "  --pdf-only    make only the PDFs: the documents are made in a private temporary\n"
           "                folder, which their lines on standard output name, and removed\n"
           "  --soffice PATH  with --pdf or --pdf-only: the LibreOffice program; without it\n"
           "                soffice or libreoffice is looked for on PATH and where LibreOffice\n"
           "                installs itself\n"
           "  --pdf-timeout SECONDS  with --pdf or --pdf-only: how long LibreOffice may take for\n"
           "                one document (default 30; a batch of n documents gets n times as\n"
           "                long). A LibreOffice that takes longer, or dies, is ended and its\n"
           "                documents tried again one at a time; a document that fails again\n"
           "                ends the run (exit status 1), naming its row\n"
           "  --check       write nothing; read both files as a run would and print one line for\n"
           "                each thing the run would miss or fail on: keys split across runs or\n"
           "                standing where the run does not go, texts shaped like keys without a\n"
           "                column, names that collide, are empty or are refused, outputs too long\n"
           "                or open in another program, numbers and dates, what would stop the run.\n"
           "                In Chinese when the user's language is Chinese, in English otherwise\n"
           "  --json        with --check: the same findings as one JSON document\n"
           "  --mend        write TEMPLATE.已修复.docx beside the template: the table's keys that\n"
           "                are split across runs differing only invisibly joined into one run;\n"
           "                the template is never written, an existing copy is never replaced\n"
           "  --output FILE with --mend: write the mended template to FILE instead\n"
           "  -h, --help    print this text and exit\n"
           "  --version     print the version and exit\n"
           "  --            end of options, for files whose names start with \"-\"\n"
           "\n"
           "When standard error is a terminal, a progress bar stays on its last line while the\n"
           "run goes on, and the run ends with one line there: the documents written, the folder\n"
           "and the time taken.\n"
           "\n"
           "environment:\n"
           "  QUORVANE_LANGUAGE  zh or en: messages in Chinese or in English, whatever the\n"
           "                     system's language settings say\n"
           "\n"
           "exit status:\n"
           "  0  every row's document was written\n"
           "  1  a failure, described in one line on standard error; documents written before it\n"
           "     stay, and none is left half-written\n"
           "  2  wrong arguments, the template and the table given the wrong way round included\n"
           "  3  with --check: the run would go through but something above would go wrong;\n"
           "     with --check, 1 means the run would fail and 0 that nothing was found\n"
           "  128+N  stopped by signal N (130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP): the\n"
           "     document being saved is finished, no other is begun, and one line on standard\n"
           "     error says how many were written\n";
}

// The log's path goes first, as the file at fault, though the message does not say which of the
// two inputs it matches.
std::string log_is_an_input(std::string_view log_path)
{
    return about(log_path, "运行记录不能写进模板或表格", "the log file cannot be the template or the table");
}

std::string swapped_inputs(std::string_view template_path, std::string_view table_path)
{
    return either("quorvane-batch: 模板和表格放反了：" + std::string(template_path) + " 是 Excel 表格，" +
                      std::string(table_path) + " 是 Word 文档；请先给模板，再给表格",
                  "quorvane-batch: the template and the table are swapped: " + std::string(template_path) +
                      " is a workbook and " + std::string(table_path) + " a document; give the template first");
}

// A whole line with the program's name, naming no file.
std::string no_memory_to_go_on()
{
    return either("quorvane-batch: 内存不够，无法继续", "quorvane-batch: not enough memory to go on");
}

// The two leading spaces set this off from the count it follows on the progress bar. Both values
// arrive already formatted; only the words around them are chosen here.
std::string progress_speed(std::string_view per_second, std::string_view time_left)
{
    return either("  每秒 " + std::string(per_second) + " 份  还剩 " + std::string(time_left),
                  "  " + std::string(per_second) + " docs/s  " + std::string(time_left) + " left");
}

std::string run_summary(std::size_t written, std::string_view folder, double seconds)
{
    char time[32];
    // One decimal is kept, so 75.26 becomes "75.3". The size passed to snprintf bounds the write,
    // so a number too long for the buffer would be cut short and still end in a null.
    std::snprintf(time, sizeof time, "%.1f", seconds);
    // English takes the singular for exactly 1, so 0 reads "0 documents"; Chinese needs one form.
    return either("已写入 " + number(written) + " 份文档到 " + std::string(folder) + "，用时 " + time + " 秒",
                  number(written) + (written == 1 ? " document" : " documents") + " written to " + std::string(folder) +
                      " in " + time + " s");
}

std::string unknown_task_failure()
{
    return either("后台任务出错，原因不明", "unknown failure in a background task");
}

// The reason is put after the colon untranslated, so it may be in another language than the rest.
std::string task_not_started(std::string_view reason)
{
    return either("无法启动后台任务：" + std::string(reason), "cannot start a background task: " + std::string(reason));
}

// quoted() follows the process language, not the sentence it stands in: with English set, the
// Chinese cause is also built with straight quotes, but about() drops it. The same holds for the
// other functions here that nest such helpers.
std::string sheet_not_found(std::string_view file, std::string_view sheet)
{
    return about(file, "没有名为" + quoted(sheet) + "的工作表", "no sheet named " + quoted(sheet));
}

std::string name_column_missing(std::string_view file, std::string_view sheet, std::string_view column)
{
    return about(file, "工作表" + quoted(sheet) + "中没有标题为" + quoted(column) + "的列",
                 "sheet " + quoted(sheet) + " has no column headed " + quoted(column));
}

// The output's path leads, and the name is repeated in quotes so that the user can find it in the
// table.
std::string name_refused(std::string_view output, std::string_view name)
{
    return about(output, "名称" + quoted(name) + "不能用作模板所在文件夹中的文件名",
                 "the name " + quoted(name) + " cannot be part of a file name in the template's folder");
}

// Both length and longest must be counted in the given unit, which is written once, after the
// length. Row 12 with 260 bytes against 255 reads "makes a file name of 260 bytes, more than the
// 255 a name may have in this folder".
std::string name_too_long(std::string_view output, std::size_t row, std::string_view name, std::size_t length,
                          LengthUnit unit, std::size_t longest)
{
    const bool bytes = unit == LengthUnit::Bytes;
    return about(output,
                 "第" + number(row) + "行的名称" + quoted(name) + "使文件名长 " + number(length) +
                     (bytes ? " 字节" : " 个 UTF-16 单位") + "，超过这个文件夹允许的 " + number(longest),
                 "the name of row " + number(row) + ", " + quoted(name) + ", makes a file name of " + number(length) +
                     (bytes ? " bytes" : " UTF-16 units") + ", more than the " + number(longest) +
                     " a name may have in this folder");
}

// The limit counts values while the table is described by rows and keys, and nothing is multiplied
// here: 200000 rows under 60 keys stand for 12000000 values, to be compared with the number given
// as most.
std::string table_too_large(std::string_view file, std::string_view sheet, std::size_t rows, std::size_t keys,
                            std::size_t most)
{
    return about(file,
                 "工作表" + quoted(sheet) + "有 " + number(rows) + " 行、" + number(keys) + " 个标记，超过一张表最多 " +
                     number(most) + " 个值",
                 "sheet " + quoted(sheet) + " has " + number(rows) + " rows under " + number(keys) +
                     " keys, more than the " + number(most) + " values a table may give");
}

// The limit is part of the words, unlike the one table_too_large takes, so this text has to change
// together with it.
std::string record_values_too_large()
{
    return either("一条记录的值超过 4 GiB", "a record's values pass 4 GiB");
}

std::string too_many_key_bytes()
{
    return either("一组标记的字节太多", "too many key bytes for one key set");
}

// The cause goes into both forms unchanged, so it must already be in the message language and read
// on from the cell as its subject. With value_not_utf8() as the cause, the line ends: cell B7
// holds bytes that are not UTF-8 text.
std::string value_refused(std::string_view file, std::string_view sheet, std::string_view cell, std::string_view cause)
{
    return about(file, "工作表" + quoted(sheet) + "的单元格 " + std::string(cell) + " " + std::string(cause),
                 "sheet " + quoted(sheet) + " cell " + std::string(cell) + " " + std::string(cause));
}

std::string value_not_utf8()
{
    return either("含有不是 UTF-8 文字的字节", "holds bytes that are not UTF-8 text");
}

// The character is inserted as given, without quotes, so the caller decides how it is shown. The
// result starts with the verb, to follow the cell in value_refused.
std::string value_character_refused(std::string_view character)
{
    return either("含有 " + std::string(character) + "，文档里不能有这个字符",
                  "holds " + std::string(character) + ", a character no document may hold");
}

// Both numbers are in characters, not bytes, and the result is again a phrase for value_refused.
std::string value_too_long(std::size_t characters, std::size_t most)
{
    return either("有 " + number(characters) + " 个字符，超过一个单元格最多能放的 " + number(most) + " 个",
                  "holds " + number(characters) + " characters, more than the " + number(most) + " a cell can hold");
}

// The English name carries its article so that it can stand in the middle of a sentence, as in
// output_replaces_input.
std::string input_role_name(InputRole role)
{
    switch (role) {
    case InputRole::Template:
        return either("模板", "the template");
    case InputRole::Table:
        return either("表格", "the table");
    case InputRole::Log:
        return either("运行记录", "the log");
    }
    // Reached only by a value outside the enum, since each role returns above; the name is then
    // empty.
    return {};
}

// The text states that nothing was written, so it is true only if the check is made before the
// first output is saved. Row 3 and InputRole::Table give "the document of row 3 would replace the
// table", then the input's path.
std::string output_replaces_input(std::string_view output, std::size_t row, InputRole role, std::string_view input)
{
    return about(output,
                 "第 " + number(row) + " 行的文档会覆盖" + input_role_name(role) + " " + std::string(input) +
                     "；什么也没有写",
                 "the document of row " + number(row) + " would replace " + input_role_name(role) + " " +
                     std::string(input) + "; nothing was written");
}

std::string mended_copy_replaces_input(std::string_view target)
{
    return about(target, "修复后的模板不能覆盖模板或表格",
                 "the mended template cannot replace the template or the table");
}

// Tells of an existing file of that name, whatever it holds; a target that is the template or the
// table has its own message above.
std::string mended_copy_exists(std::string_view target)
{
    return about(target, "已经有同名的文件，不会覆盖它", "a file of this name is already there; it is not replaced");
}

namespace {

// Key and signal names are the same in both languages and are returned as they are; just the
// causes that need explaining go through either(). CtrlC and Interrupt both mean Ctrl-C, but the
// second also names its signal.
std::string stop_cause(StopCause cause)
{
    switch (cause) {
    case StopCause::CtrlC:
        return "Ctrl-C";
    case StopCause::CtrlBreak:
        return "Ctrl-Break";
    case StopCause::ConsoleClosed:
        return either("关闭控制台", "the console being closed");
    case StopCause::Interrupt:
        return "Ctrl-C (SIGINT)";
    case StopCause::HangUp:
        return either("SIGHUP（终端已关闭）", "SIGHUP (the terminal was closed)");
    case StopCause::Terminate:
        return "SIGTERM";
    }
    return {};
}

}  // namespace

// Promises that no document is half-written, so it fits only once the document being saved is
// finished. The order of the numbers differs by language: 3 written out of 10 reads "3 of 10
// documents written" in English, while Chinese gives the total first.
std::string stopped(StopCause cause, std::size_t written, std::size_t count)
{
    return either("quorvane-batch: 被 " + stop_cause(cause) + " 停止：共 " + number(count) + " 份文档，已写 " +
                      number(written) + " 份，没有只写了一半的",
                  "quorvane-batch: stopped by " + stop_cause(cause) + ": " + number(written) + " of " + number(count) +
                      " documents written, none half-written");
}

// Takes no counts: the number of documents comes from the table's rows, which are not yet known at
// this point.
std::string stopped_before_table(StopCause cause)
{
    return either("quorvane-batch: 在读完表格之前被 " + stop_cause(cause) + " 停止：没有写任何文档",
                  "quorvane-batch: stopped by " + stop_cause(cause) +
                      " before the table was read: no document written");
}

}  // namespace quorvane::texts
