/*
 * Words the failures of turning documents into PDFs with LibreOffice, from wrong command-line
 * options to the temporary folder. A conversion failure is put together in steps: one function
 * tells how the process ended, converter_wrote_no_pdf or converter_wrote_bad_pdf continues that
 * sentence, and pdf_not_made sets the PDF's path and row before it. The pieces are joined as plain
 * text, so they must be made in the same message language. No state is kept here.
 */
#include "texts/pdf_messages.h"

#include "texts/message_forms.h"

namespace quorvane::texts {

using namespace forms;

namespace {

// Settled when the program is built, not when it runs. The text is spliced into the middle of a
// sentence by converter_not_at and converter_not_found, so it has no capital at the start and no
// full stop.
std::string how_to_install()
{
#ifdef _WIN32
    return either("请从 LibreOffice 的下载页 libreoffice.org 安装它",
                  "install LibreOffice from its download page, libreoffice.org");
#else
    return either("请用这条命令安装它：apt-get install libreoffice-writer-nogui",
                  "install it with: apt-get install libreoffice-writer-nogui");
#endif
}

// Puts the program's name first in the two messages about a missing converter; the name is the
// same in both languages.
std::string with_program_name(std::string_view text)
{
    return "quorvane-batch: " + std::string(text);
}

}  // namespace

std::string converter_option_needs_program()
{
    return either("--soffice 后面要跟 LibreOffice 程序", "--soffice needs the LibreOffice program");
}

std::string timeout_option_needs_seconds()
{
    return either("--pdf-timeout 后面要跟秒数", "--pdf-timeout needs a number of seconds");
}

// Quotes the option's value as text, so that input which is no whole number can be shown too. With
// "0" and a most of 3600 it reads "--pdf-timeout takes whole seconds from 1 to 3600, not 0".
std::string timeout_option_out_of_range(std::string_view given, long long most)
{
    return either("--pdf-timeout 只接受 1 到 " + std::to_string(most) + " 的整秒数，不接受 " + std::string(given),
                  "--pdf-timeout takes whole seconds from 1 to " + std::to_string(most) + ", not " +
                      std::string(given));
}

std::string pdf_options_together()
{
    return either("--pdf 和 --pdf-only 一次只能用一个", "--pdf and --pdf-only are taken one at a time");
}

std::string pdf_options_with_check_or_mend()
{
    return either("--pdf 和 --pdf-only 用于运行，不能和 --check 或 --mend 一起用",
                  "--pdf and --pdf-only go with a run, not with --check or --mend");
}

std::string converter_options_without_pdf()
{
    return either("--soffice 和 --pdf-timeout 只能和 --pdf 或 --pdf-only 一起用",
                  "--soffice and --pdf-timeout go with --pdf or --pdf-only");
}

// Each text is a predicate that needs "the PDF it wrote" from converter_wrote_bad_pdf before it.
// The percent signs are literal, because the strings are joined and not used as a printf format:
// both signs of %%EOF appear.
std::string pdf_fault_text(PdfFault fault)
{
    switch (fault) {
    case PdfFault::Empty:
        return either("是空的", "is empty");
    case PdfFault::NoPdfHeader:
        return either("不以 %PDF- 开头", "does not begin with %PDF-");
    case PdfFault::CutShort:
        return either("不以 %%EOF 结尾：被截断了", "does not end with %%EOF: it was cut short");
    case PdfFault::NoPage:
        return either("一页也没有", "has no page");
    }
    return {};
}

std::string converter_exited(int status)
{
    // Status 0 is left out, as it tells of no error by the process itself; what went wrong is then
    // said by the words added after this.
    if (status == 0) {
        return either("LibreOffice 退出了", "LibreOffice exited");
    }
    return either("LibreOffice 以状态 " + std::to_string(status) + " 退出",
                  "LibreOffice exited with status " + std::to_string(status));
}

std::string converter_killed(int signal)
{
    return either("LibreOffice 被信号 " + std::to_string(signal) + " 结束",
                  "LibreOffice was ended by signal " + std::to_string(signal));
}

std::string converter_timed_out(long long seconds)
{
    return either("LibreOffice 在 " + std::to_string(seconds) + " 秒内没有完成，已被结束",
                  "LibreOffice did not finish within " + std::to_string(seconds) + " s and was ended");
}

std::string converter_run_stopped()
{
    return either("运行已被停止", "the run was stopped");
}

// Continues the ending without a break, so the ending must have no final stop. converter_exited(1)
// becomes "LibreOffice exited with status 1 without writing its PDF".
std::string converter_wrote_no_pdf(std::string_view ending)
{
    return std::string(ending) + either("，没有写出 PDF", " without writing its PDF");
}

std::string converter_wrote_bad_pdf(std::string_view ending, PdfFault fault)
{
    // Three pieces in the same order in both languages: converter_exited(0) with PdfFault::Empty
    // gives "LibreOffice exited, and the PDF it wrote is empty".
    return std::string(ending) + either("，它写出的 PDF ", ", and the PDF it wrote ") + pdf_fault_text(fault);
}

std::string pdf_not_made(std::string_view pdf, std::size_t row, std::string_view cause)
{
    return about(pdf, "第 " + number(row) + " 行的 PDF 两次都没能生成：" + std::string(cause),
                 "the PDF of row " + number(row) + " could not be made, twice: " + std::string(cause));
}

// Gives the role as well as the path of the input, so the reader learns which of the run's files
// is in danger.
std::string pdf_replaces_input(std::string_view pdf, std::size_t row, InputRole role, std::string_view input)
{
    return about(pdf, "第 " + number(row) + " 行的 PDF 会覆盖" + input_role_name(role) + " " + std::string(input),
                 "the PDF of row " + number(row) + " would replace " + input_role_name(role) + " " +
                     std::string(input));
}

std::string converter_not_at(std::string_view given)
{
    return with_program_name(about(
        given, "这里没有生成 PDF 所需的 LibreOffice 程序；" + how_to_install() + "，或用 --soffice PATH 指明它",
        "no LibreOffice program there to make the PDFs; " + how_to_install() + ", or name it with --soffice PATH"));
}

// Has no path to put first, unlike converter_not_at, so it uses either() instead of about() and
// names the places searched.
std::string converter_not_found()
{
    return with_program_name(either("PATH 上和 LibreOffice 自己的安装位置都找不到生成 PDF 所需的 LibreOffice；" +
                                        how_to_install() + "，或用 --soffice PATH 指明它",
                                    "LibreOffice, which makes the PDFs, was found neither on PATH nor where it "
                                    "installs itself; " +
                                        how_to_install() + ", or name it with --soffice PATH"));
}

std::string converter_not_started(std::string_view program, std::string_view reason)
{
    return about(program, "无法启动它：" + std::string(reason), "cannot start it: " + std::string(reason));
}

std::string converter_job_not_made(std::string_view program, std::string_view reason)
{
    return about(program, "无法为它建立作业对象：" + std::string(reason),
                 "cannot make a job object for it: " + std::string(reason));
}

std::string template_not_copied(std::string_view template_path, std::string_view folder, std::string_view reason)
{
    return about(template_path, "无法把模板复制到 " + std::string(folder) + "：" + std::string(reason),
                 "cannot copy the template into " + std::string(folder) + ": " + std::string(reason));
}

std::string document_not_copied(std::string_view document, std::string_view folder, std::string_view reason)
{
    return about(document, "无法复制到 " + std::string(folder) + " 交给 LibreOffice：" + std::string(reason),
                 "cannot copy it for LibreOffice into " + std::string(folder) + ": " + std::string(reason));
}

// With no folder path known, a phrase in the message language stands where about() otherwise gets
// a path. The reason is finished text and serves both languages.
std::string temporary_folder_unknown(std::string_view reason)
{
    return about(either("临时文件夹", "the temporary folder"), reason, reason);
}

std::string temporary_folder_closed()
{
    return about(either("临时文件夹", "the temporary folder"), "运行正在结束", "the run is ending");
}

// Here the folder's path is known, so it comes first instead of the general phrase in the two
// functions before.
std::string temporary_folder_not_made(std::string_view folder, std::string_view reason)
{
    return about(folder, "无法建立运行用的临时文件夹：" + std::string(reason),
                 "cannot make the run's temporary folder: " + std::string(reason));
}

}  // namespace quorvane::texts
