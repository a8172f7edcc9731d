/*
 * Checks the user-facing messages in both languages. Messages are held as callables, not strings,
 * because a text takes the language in force when it is built; in() sets that language, makes the
 * call and hands back the result. Two lists, one of fixed samples and one that walks enum values,
 * are joined, and each entry is rendered in Chinese and in English and then compared with its
 * neighbour. A shorter table pins exact wording, and the last test reads the language that holds
 * when no test has set one.
 */
#include "texts/messages.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/spoken_language.h"
#include "texts/file_messages.h"
#include "texts/language.h"
#include "texts/package_messages.h"
#include "texts/pdf_messages.h"

namespace quorvane {
namespace {

using texts::Language;

// The guard is a named local so that it lives until message() has returned; an unnamed temporary
// would be gone at the end of its own statement, before the call. Messages nested inside the
// callable are built during the same call and so in the same language.
std::string in(Language language, const std::function<std::string()>& message)
{
    const testing::SpokenLanguage speaking(language);
    return message();
}

// Scans bytes without decoding. Continuation bytes lie between 0x80 and 0xBF and so cannot match
// by accident, and an en dash, U+2013, starts with 0xE2 and does not count. For example U+4E2D is
// E4 B8 AD and matches at its first byte, and the full-width colon U+FF1A is EF BC 9A and matches
// through the 0xEF test.
bool holds_cjk(const std::string& text)
{
    // Every UTF-8 sequence of U+3000 to U+9FFF and of U+FF00 to U+FFEF starts with 0xE3 to 0xE9 or 0xEF.
    for (const char c : text) {
        // Where char is signed, the byte 0xE4 reads as -28 and would fail both comparisons, so it
        // goes through unsigned char first.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0xE3 && byte <= 0xE9) || byte == 0xEF) {
            return true;
        }
    }
    // An empty text ends here as well, so it counts as holding no Chinese.
    return false;
}

// The name only labels a failed check, so several entries may share one, as those made in a loop
// do. The callable runs several times, once for each language and again for the neighbour
// comparison, so it has to give the same text at each call.
struct Message {
    const char* name;
    std::function<std::string()> text;
};

// Every message of the catalogue, with arguments that hold no Chinese of their own.
std::vector<Message> every_message()
{
    using namespace texts;
    // Order counts here: the test compares each Chinese text with that of the entry before it, so
    // variants of one message, such as the three roles of output_replaces_input or
    // converter_exited with 0 and 81, stand side by side to prove that the argument changes the
    // wording. ASCII arguments matter because holds_cjk looks at the finished text; a Chinese file
    // name in it would satisfy the check even if the wording around it were English.
    return {
        {"usage_line", [] { return usage_line("x"); }},
        {"option_needs_file", [] { return option_needs_file("--log"); }},
        {"unknown_option", [] { return unknown_option("--lag"); }},
        {"files_missing", [] { return files_missing(); }},
        {"files_too_many", [] { return files_too_many(); }},
        {"check_and_mend_together", [] { return check_and_mend_together(); }},
        {"option_goes_with", [] { return option_goes_with("--json", "--check"); }},
        {"run_options_with_check_or_mend", [] { return run_options_with_check_or_mend(); }},
        {"batch_help", [] { return batch_help(); }},
        {"log_is_an_input", [] { return log_is_an_input("/x/a.log"); }},
        {"swapped_inputs", [] { return swapped_inputs("/x/t.xlsx", "/x/d.docx"); }},
        {"no_memory_to_go_on", [] { return no_memory_to_go_on(); }},
        {"run_summary", [] { return run_summary(3, "/x/", 0.4); }},
        {"progress_speed", [] { return progress_speed("2", "0:01"); }},
        {"unknown_task_failure", [] { return unknown_task_failure(); }},
        {"task_not_started", [] { return task_not_started("Resource temporarily unavailable"); }},
        {"sheet_not_found", [] { return sheet_not_found("/x/t.xlsx", "Sheet1"); }},
        {"name_column_missing", [] { return name_column_missing("/x/t.xlsx", "S", "N"); }},
        {"name_refused", [] { return name_refused("/x/d-a/b.docx", "a/b"); }},
        {"name_too_long", [] { return name_too_long("/x/d-a.docx", 3, "a", 319, LengthUnit::Bytes, 255); }},
        {"name_too_long in UTF-16 units",
         [] { return name_too_long("/x/d-a.docx", 3, "a", 311, LengthUnit::Utf16Units, 255); }},
        {"table_too_large", [] { return table_too_large("/x/t.xlsx", "S", 9, 2, 8); }},
        {"record_values_too_large", [] { return record_values_too_large(); }},
        {"too_many_key_bytes", [] { return too_many_key_bytes(); }},
        {"value_refused", [] { return value_refused("/x/t.xlsx", "S", "B2", value_not_utf8()); }},
        {"value_not_utf8", [] { return value_not_utf8(); }},
        {"value_character_refused", [] { return value_character_refused("U+0001"); }},
        {"value_too_long", [] { return value_too_long(40000, 32767); }},
        {"output_replaces_input template",
         [] { return output_replaces_input("/x/o.docx", 2, InputRole::Template, "/x/t.docx"); }},
        {"output_replaces_input table", [] { return output_replaces_input("/x/o.docx", 2, InputRole::Table, "/x/t"); }},
        {"output_replaces_input log", [] { return output_replaces_input("/x/o.docx", 2, InputRole::Log, "/x/l"); }},
        {"mended_copy_replaces_input", [] { return mended_copy_replaces_input("/x/m.docx"); }},
        {"mended_copy_exists", [] { return mended_copy_exists("/x/m.docx"); }},
        {"stopped console", [] { return stopped(StopCause::ConsoleClosed, 1, 3); }},
        {"stopped hang-up", [] { return stopped(StopCause::HangUp, 1, 3); }},
        {"stopped_before_table", [] { return stopped_before_table(StopCause::Terminate); }},
        {"file_not_found", [] { return file_not_found("/x/a"); }},
        {"file_is_a_folder", [] { return file_is_a_folder("/x/a"); }},
        {"file_not_regular", [] { return file_not_regular("/x/a"); }},
        {"memory_short_for read", [] { return memory_short_for("/x/a", FileAction::Read); }},
        {"memory_short_for write", [] { return memory_short_for("/x/a", FileAction::Write); }},
        {"not_a_package document", [] { return not_a_package("/x/a", PackageType::Document, "Not a zip archive"); }},
        {"not_a_package workbook", [] { return not_a_package("/x/a", PackageType::Workbook, "Not a zip archive"); }},
        {"damaged_package", [] { return damaged_package("/x/a", entry_unreadable(3)); }},
        {"part_failure", [] { return part_failure("/x/a", "word/document.xml", "x"); }},
        {"parts_over_package_limit", [] { return parts_over_package_limit("/x/a", "1 GiB"); }},
        {"package_not_built", [] { return package_not_built("/x/a", "word/document.xml", "x"); }},
        {"entry_unreadable", [] { return entry_unreadable(3); }},
        {"other_kind_of_file", [] { return other_kind_of_file("/x/a", password_protected()); }},
        {"entry_overlaps", [] { return entry_overlaps("word/document.xml"); }},
        {"part_over_limit", [] { return part_over_limit(300, "256 MiB"); }},
        {"part_not_unpacked", [] { return part_not_unpacked("CRC error"); }},
        {"part_longer_than_stated", [] { return part_longer_than_stated(10); }},
        {"part_size_differs", [] { return part_size_differs(9, 10); }},
        {"password_protected", [] { return password_protected(); }},
        {"no_main_part", [] { return no_main_part(); }},
        {"no_content_type", [] { return no_content_type(); }},
        {"other_content_type", [] { return other_content_type("text/plain"); }},
        {"no_document_body", [] { return no_document_body(); }},
        {"xml_not_well_formed", [] { return xml_not_well_formed("x", 5); }},
        {"xml_needs_memory", [] { return xml_needs_memory("1 GiB"); }},
        {"xml_too_many_nodes", [] { return xml_too_many_nodes("4,000,000", 5); }},
        {"xml_character_not_allowed", [] { return xml_character_not_allowed("U+0001"); }},
        {"xml_attribute_without_value", [] { return xml_attribute_without_value("a"); }},
        {"xml_end_tag_without_start", [] { return xml_end_tag_without_start("a"); }},
        {"xml_declaration_too_long", [] { return xml_declaration_too_long(200); }},
        {"xml_encoding_unknown", [] { return xml_encoding_unknown("latin1"); }},
        {"xml_encoding_disagrees", [] { return xml_encoding_disagrees("utf-8", "UTF-16LE"); }},
        {"xml_ends_inside", [] { return xml_ends_inside("w:p"); }},
        {"row_number_out_of_range", [] { return row_number_out_of_range("0"); }},
        {"more_rows_than_a_sheet", [] { return more_rows_than_a_sheet(); }},
        {"not_a_cell_reference", [] { return not_a_cell_reference("A"); }},
        {"more_cells_than_a_row", [] { return more_cells_than_a_row(2); }},
        {"cell_fault", [] { return cell_fault("B2", cell_not_a_number("x")); }},
        {"cell_type_unknown", [] { return cell_type_unknown("q"); }},
        {"cell_not_a_number", [] { return cell_not_a_number("x"); }},
        {"cell_not_a_boolean", [] { return cell_not_a_boolean("x"); }},
        {"shared_string_missing", [] { return shared_string_missing("9"); }},
        {"too_many_shared_strings", [] { return too_many_shared_strings(9); }},
        {"sheet_without_name", [] { return sheet_without_name(); }},
        {"sheet_without_part", [] { return sheet_without_part("S"); }},
        {"cell_before_any_sheet", [] { return cell_before_any_sheet("/x/a"); }},
        {"workbook_not_created", [] { return workbook_not_created("/x/a"); }},
        {"sheet_name_refused", [] { return sheet_name_refused("/x/a", "S", "x"); }},
        {"sheet_not_added", [] { return sheet_not_added("/x/a", "S"); }},
        {"cell_refused", [] { return cell_refused("/x/a", "S", 1, 2, "x"); }},
        {"workbook_not_written", [] { return workbook_not_written("/x/a", "x"); }},
        {"table_without_row", [] { return table_without_row(2); }},
        {"row_without_cell", [] { return row_without_cell(2, 3); }},
        {"table_without_size", [] { return table_without_size(); }},
        {"converter_option_needs_program", [] { return converter_option_needs_program(); }},
        {"timeout_option_needs_seconds", [] { return timeout_option_needs_seconds(); }},
        {"timeout_option_out_of_range", [] { return timeout_option_out_of_range("0", 86400); }},
        {"pdf_options_together", [] { return pdf_options_together(); }},
        {"pdf_options_with_check_or_mend", [] { return pdf_options_with_check_or_mend(); }},
        {"converter_options_without_pdf", [] { return converter_options_without_pdf(); }},
        {"converter_exited", [] { return converter_exited(0); }},
        {"converter_exited with a status", [] { return converter_exited(81); }},
        {"converter_killed", [] { return converter_killed(9); }},
        {"converter_timed_out", [] { return converter_timed_out(30); }},
        {"converter_run_stopped", [] { return converter_run_stopped(); }},
        {"converter_wrote_no_pdf", [] { return converter_wrote_no_pdf(converter_exited(0)); }},
        {"converter_wrote_bad_pdf", [] { return converter_wrote_bad_pdf("x", PdfFault::CutShort); }},
        {"pdf_not_made", [] { return pdf_not_made("/x/d-a.pdf", 2, "x"); }},
        {"pdf_replaces_input", [] { return pdf_replaces_input("/x/d-a.pdf", 2, InputRole::Log, "/x/d-a.pdf"); }},
        {"converter_not_at", [] { return converter_not_at("/nonexistent"); }},
        {"converter_not_found", [] { return converter_not_found(); }},
        {"converter_not_started", [] { return converter_not_started("/x/soffice", "Permission denied"); }},
        {"converter_job_not_made", [] { return converter_job_not_made("/x/soffice", "Access is denied"); }},
        {"template_not_copied", [] { return template_not_copied("/x/d.docx", "/tmp/q", "No space"); }},
        {"document_not_copied", [] { return document_not_copied("/x/d-a.docx", "/tmp/q", "No space"); }},
        {"temporary_folder_unknown", [] { return temporary_folder_unknown("No such file"); }},
        {"temporary_folder_closed", [] { return temporary_folder_closed(); }},
        {"temporary_folder_not_made", [] { return temporary_folder_not_made("/tmp/q", "No space"); }},
    };
}

// The messages chosen by a kind, one for every kind.
std::vector<Message> every_kind_of_message()
{
    using namespace texts;
    // The entries made by one loop share their other arguments, so two neighbours with equal text
    // mean that two kinds are worded alike.
    std::vector<Message> messages;
    // The kinds are written out here and in the other brace lists below, so a new enumerator is
    // covered once it is added to its list.
    for (const FileAction action :
         {FileAction::FindFromWorkingFolder, FileAction::MakeFolder, FileAction::OpenForAppending,
          FileAction::OpenForReading, FileAction::Read, FileAction::Write, FileAction::SaveToDisk}) {
        // The kind is captured by value, since the callable runs after the loop variable is gone.
        messages.push_back({"file_action_failed", [action] { return file_action_failed("/x/a", action, "Denied"); }});
    }
    for (const ThreadTask task : {ThreadTask::FillDocuments, ThreadTask::ReadTable, ThreadTask::ReadTemplate,
                                  ThreadTask::WatchForStop, ThreadTask::WaitForConverter}) {
        messages.push_back({"thread_not_started", [task] { return thread_not_started(task, "Again"); }});
    }
    // Counts through the enum's values, both ends included. This covers the whole enum only while
    // the values run from 0 without gaps and DeflateWithoutRoom is the last; a kind added after it
    // is not visited until the bound moves.
    for (int fault = 0; fault <= static_cast<int>(ZipFault::DeflateWithoutRoom); ++fault) {
        messages.push_back({"zip_fault", [fault] { return zip_fault(static_cast<ZipFault>(fault)); }});
    }
    // The same walk, with NoRoot as the bound that has to stay the last enumerator.
    for (int fault = 0; fault <= static_cast<int>(XmlFault::NoRoot); ++fault) {
        messages.push_back({"xml_fault", [fault] { return xml_fault(static_cast<XmlFault>(fault)); }});
    }
    // Pairs each kind of foreign file with both wanted types, so the entries alternate between
    // Document and Workbook. The neighbour comparison thus checks for each kind that the wanted
    // type shows in the text.
    for (int what = 0; what <= static_cast<int>(ForeignFile::OpenDocument); ++what) {
        for (const PackageType wanted : {PackageType::Document, PackageType::Workbook}) {
            messages.push_back(
                {"foreign_file", [what, wanted] { return foreign_file(static_cast<ForeignFile>(what), wanted); }});
        }
    }
    for (const RefusedDocument what :
         {RefusedDocument::MacroEnabled, RefusedDocument::Template, RefusedDocument::MacroEnabledTemplate}) {
        messages.push_back({"refused_document", [what] { return refused_document(what); }});
    }
    for (const PdfFault fault : {PdfFault::Empty, PdfFault::NoPdfHeader, PdfFault::CutShort, PdfFault::NoPage}) {
        messages.push_back({"pdf_fault_text", [fault] { return pdf_fault_text(fault); }});
    }
    // The counts 1 and 3 stay fixed so that just the cause can make two neighbours differ.
    // ConsoleClosed and HangUp also stand in the list of samples, which does no harm because the
    // copies are not adjacent.
    for (const StopCause cause : {StopCause::CtrlC, StopCause::CtrlBreak, StopCause::ConsoleClosed,
                                  StopCause::Interrupt, StopCause::HangUp, StopCause::Terminate}) {
        messages.push_back({"stopped", [cause] { return stopped(cause, 1, 3); }});
    }
    return messages;
}

// The checks do not stop the test, so one run reports all the messages that fail and not just the
// first.
TEST(Messages, EveryMessageHasAChineseAndAnEnglishForm)
{
    std::vector<Message> messages = every_message();
    // The temporary vector lives until the loop ends, and the non-const reference lets each entry
    // be moved out of it rather than copied.
    for (Message& kind : every_kind_of_message()) {
        messages.push_back(std::move(kind));
    }
    for (const Message& message : messages) {
        const std::string chinese = in(Language::Chinese, message.text);
        const std::string english = in(Language::English, message.text);
        EXPECT_FALSE(chinese.empty()) << message.name;
        EXPECT_FALSE(english.empty()) << message.name;
        // Equal texts mean that the message ignores the language. Swapped wordings would still
        // differ, which is why the next check looks for Chinese characters in the Chinese form.
        EXPECT_NE(chinese, english) << message.name;
        EXPECT_TRUE(holds_cjk(chinese)) << message.name << ": " << chinese;
    }
    // Messages of different kinds differ, so that no kind is said as another.
    for (std::size_t index = 1; index < messages.size(); ++index) {
        // With index starting at 1 the entry before it exists, and n entries give n - 1
        // comparisons. The first entry of the second list is compared with the last of the first
        // list.
        EXPECT_NE(in(Language::Chinese, messages[index].text), in(Language::Chinese, messages[index - 1].text))
            << messages[index].name;
    }
}

// The same message in both languages, word for word.
TEST(Messages, ReadAsTheUserSeesThem)
{
    // Holds one message with both expected wordings, so a change to either has to be made here as
    // well.
    struct Case {
        std::function<std::string()> text;
        std::string chinese;
        std::string english;
    };
    // Here the arguments do hold Chinese: file names, sheet names and keys have to come through
    // unchanged inside the English text. The two run_summary rows show the rounding to one
    // decimal, 0.44 to 0.4 and 12.31 to 12.3, and the English singular for 1 against the plural
    // for 3; the Chinese uses one form for both.
    for (const Case& each : std::vector<Case>{
             {[] { return texts::sheet_not_found("/x/名单.xlsx", "替换信息"); },
              "/x/名单.xlsx：没有名为“替换信息”的工作表", "/x/名单.xlsx: no sheet named \"替换信息\""},
             {[] { return texts::name_column_missing("/x/名单.xlsx", "替换信息", "oo名称oo"); },
              "/x/名单.xlsx：工作表“替换信息”中没有标题为“oo名称oo”的列",
              "/x/名单.xlsx: sheet \"替换信息\" has no column headed \"oo名称oo\""},
             {[] { return texts::usage_line(texts::files_missing()); },
              "quorvane-batch: 需要一个模板和一个表格；用法：quorvane-batch [--log FILE] [--quiet] TEMPLATE.docx "
              "TABLE.xlsx",
              "quorvane-batch: a template and a table are needed; usage: quorvane-batch [--log FILE] [--quiet] "
              "TEMPLATE.docx TABLE.xlsx"},
             {[] { return texts::run_summary(3, "/x/工资/", 0.44); }, "已写入 3 份文档到 /x/工资/，用时 0.4 秒",
              "3 documents written to /x/工资/ in 0.4 s"},
             {[] { return texts::run_summary(1, "/x/", 12.31); }, "已写入 1 份文档到 /x/，用时 12.3 秒",
              "1 document written to /x/ in 12.3 s"},
             {[] {
                  // Three messages deep: converter_exited(0) gives the start of the sentence that
                  // converter_wrote_bad_pdf completes, and pdf_not_made puts the file and the row
                  // in front of it. Building them inside one callable keeps the three parts in one
                  // language.
                  return texts::pdf_not_made(
                      "/x/模板-李四.pdf", 3,
                      texts::converter_wrote_bad_pdf(texts::converter_exited(0), texts::PdfFault::CutShort));
              },
              "/x/模板-李四.pdf：第 3 行的 PDF 两次都没能生成：LibreOffice 退出了，它写出的 PDF 不以 %%EOF "
              "结尾：被截断了",
              "/x/模板-李四.pdf: the PDF of row 3 could not be made, twice: LibreOffice exited, and the PDF it wrote "
              "does not end with %%EOF: it was cut short"},
         }) {
        // Full comparison pins the punctuation too. In the sheet_not_found row, for example, the
        // Chinese form has a full-width colon and curved quotation marks where the English one has
        // an ASCII colon and straight quotes.
        EXPECT_EQ(in(Language::Chinese, each.text), each.chinese);
        EXPECT_EQ(in(Language::English, each.text), each.english);
    }
}

// No guard is open in this test, so what is read is the value that holds outside a SpokenLanguage
// scope.
TEST(Messages, AreEnglishUntilTheProgramSetsTheLanguage)
{
    EXPECT_EQ(texts::message_language(), Language::English);
}

}  // namespace
}  // namespace quorvane
