/*
 * Builds the sentences that tell a user what a check of a template and its table found, and what
 * mending did, in Chinese or, for any other language value, in English. Each function composes a
 * new string from its arguments alone: no state is shared, nothing is looked up or verified here,
 * and calls may come in any order. Numbers, names and paths are printed as given, so the caller
 * must pass facts that make the sentence true. The text from place_name is worded to fit inside
 * the sentences that take a place.
 */
#include "texts/check_texts.h"

namespace quorvane::texts {
namespace {

std::string number(std::size_t value)
{
    return std::to_string(value);
}

// Curly quotes for Chinese, straight ones for English. The text goes in unescaped, so a quote mark
// inside it appears as it is. The view is copied into a std::string first because operator+ does
// not join a string with a string_view before C++26.
std::string quoted(Language language, std::string_view text)
{
    return language == Language::Chinese ? "“" + std::string(text) + "”" : "\"" + std::string(text) + "\"";
}

}  // namespace

// The paragraph number matters only for BodyParagraph, where 3 gives "paragraph 3" or "第3段"; the
// other places ignore it. It is printed without adding one, so callers pass the number the reader
// should see. English names start in lower case, with an article where one is needed, because they
// land in mid-sentence.
std::string place_name(Language language, PlaceName place, std::size_t paragraph)
{
    const bool zh = language == Language::Chinese;
    switch (place) {
    case PlaceName::BodyParagraph:
        return zh ? "第" + number(paragraph) + "段" : "paragraph " + number(paragraph);
    case PlaceName::BodyTable:
        return zh ? "正文表格" : "a body table";
    case PlaceName::Header:
        return zh ? "页眉" : "a header";
    case PlaceName::Footer:
        return zh ? "页脚" : "a footer";
    case PlaceName::Footnote:
        return zh ? "脚注" : "a footnote";
    case PlaceName::Endnote:
        return zh ? "尾注" : "an endnote";
    case PlaceName::Comment:
        return zh ? "批注" : "a comment";
    case PlaceName::TextBox:
        return zh ? "文本框" : "a text box";
    case PlaceName::NestedTable:
        return zh ? "嵌套表格" : "a nested table";
    case PlaceName::AcrossCellParagraphs:
        return zh ? "一个表格单元格的两个段落" : "two paragraphs of a table cell";
    }
    // Reached only by a value that has no case above. A new place needs its own case, or sentences
    // using it will have a gap where the name belongs.
    return {};
}

std::string run_stops_line(Language language, std::string_view description)
{
    // The parentheses are needed: + binds tighter than ?:, so without them the description would
    // join only the English text and the Chinese line would lose it. The description itself is not
    // translated, so it should already be in the same language.
    return (language == Language::Chinese ? "运行会在第一份文档之前停止："
                                          : "The run would stop before its first document: ") +
        std::string(description);
}

// The mendable flag only chooses the reason in brackets. For key "name" in paragraph 3 with false,
// the English line reads: Paragraph 3: "name" is split across runs and will not be replaced (their
// formatting differs: not mendable), followed by the surrounding text in quotes.
std::string split_key_line(Language language, std::string_view key, std::size_t paragraph, bool mendable,
                           std::string_view around)
{
    if (language == Language::Chinese) {
        return "第" + number(paragraph) + "段：" + quoted(language, key) + "被分在几段文字里，运行找不到它（" +
            (mendable ? "各段只差看不见的格式，可以修复" : "各段格式确有不同，不能自动修复") + "）：" +
            quoted(language, around);
    }
    return "Paragraph " + number(paragraph) + ": " + quoted(language, key) +
        " is split across runs and will not be replaced (" +
        (mendable ? "they differ only invisibly: mendable" : "their formatting differs: not mendable") +
        "): " + quoted(language, around);
}

// Here place completes a phrase: "a header" gives: "name" stands in a header, where the run does
// not replace. A capitalised or punctuated place would break the sentence.
std::string key_not_visited_line(Language language, std::string_view key, std::string_view place)
{
    if (language == Language::Chinese) {
        return quoted(language, key) + "在" + std::string(place) + "中，运行不替换那里";
    }
    return quoted(language, key) + " stands in " + std::string(place) + ", where the run does not replace";
}

std::string key_nowhere_line(Language language, std::string_view key)
{
    if (language == Language::Chinese) {
        return "模板中找不到" + quoted(language, key);
    }
    return quoted(language, key) + " is found nowhere in the template";
}

// The two languages put the arguments in opposite order, place first in Chinese and marker first
// in English, which is why each branch is a whole sentence rather than shared pieces.
std::string marker_without_column_line(Language language, std::string_view marker, std::string_view place)
{
    if (language == Language::Chinese) {
        return std::string(place) + "中的" + quoted(language, marker) + "像一个标记，但表格中没有这一列";
    }
    return quoted(language, marker) + " in " + std::string(place) +
        " looks like a marker, but the table has no such column";
}

// The rows are not sorted here, and the sentence says that the later one wins, so row must be the
// smaller: 2 and 5 give "Rows 2 and 5 both have the name".
std::string duplicate_name_line(Language language, std::string_view name, std::size_t row, std::size_t later_row)
{
    if (language == Language::Chinese) {
        return "第" + number(row) + "行和第" + number(later_row) + "行的名称都是" + quoted(language, name) +
            "：后一行的文档会覆盖前一行的";
    }
    return "Rows " + number(row) + " and " + number(later_row) + " both have the name " + quoted(language, name) +
        ": the later row's document replaces the earlier one's";
}

// Mind the argument order: the later row and its name come first, then the earlier ones, the
// reverse of duplicate_name_line. Both names are quoted because they differ in case, as "Anna" in
// row 5 and "anna" in row 2. Swapped pairs would still read well but name the wrong row as the
// earlier.
std::string case_duplicate_name_line(Language language, std::string_view name, std::size_t row,
                                     std::string_view earlier_name, std::size_t earlier_row)
{
    if (language == Language::Chinese) {
        return "第" + number(row) + "行的名称" + quoted(language, name) + "与第" + number(earlier_row) + "行的" +
            quoted(language, earlier_name) + "只差大小写：在 Windows 和 macOS 上是同一个文件，后一份会覆盖前一份";
    }
    return "Row " + number(row) + "'s name " + quoted(language, name) + " differs from row " + number(earlier_row) +
        "'s " + quoted(language, earlier_name) +
        " only in letter case: one file on Windows and macOS, the later replaces the earlier";
}

// The wording relies on a document's name having a "-" before the row's name; if that pattern
// changes, both sentences must change with it.
std::string empty_name_line(Language language, std::size_t row)
{
    if (language == Language::Chinese) {
        return "第" + number(row) + "行的名称为空：文档名里“-”后面什么也没有";
    }
    return "Row " + number(row) + " has an empty name: nothing follows the \"-\" in its document's name";
}

std::string refused_name_line(Language language, std::string_view name, std::size_t row, NameReason reason)
{
    const bool zh = language == Language::Chinese;
    std::string why;
    // Each reason is a fragment set in brackets inside the sentence below, so it has no capital or
    // full stop. A reason without a case would leave the brackets empty.
    switch (reason) {
    case NameReason::NotText:
        why = zh ? "不是有效的 UTF-8 文字" : "it is not UTF-8 text";
        break;
    case NameReason::ControlCharacter:
        why = zh ? "含有控制字符或换行" : "it holds a control character or a line break";
        break;
    case NameReason::Separator:
        why = zh ? "含有斜杠或反斜杠" : "it holds a slash or a backslash";
        break;
    case NameReason::ForbiddenCharacter:
        why = zh ? "含有 < > : \" | ? * 之一" : "it holds one of < > : \" | ? *";
        break;
    }
    if (zh) {
        return "第" + number(row) + "行的名称" + quoted(language, name) + "不能用作文件名（" + why +
            "）：运行会在这一行停止";
    }
    return "Row " + number(row) + ": the name " + quoted(language, name) + " cannot be part of a file name (" + why +
        "): the run stops at this row";
}

// The units are counted by the caller in UTF-16, not taken from path.size(): a common Chinese
// character is three bytes in UTF-8 but one unit. The 260 is only wording here; nothing compares
// against it, so the caller's limit has to agree with it.
std::string long_output_path_line(Language language, std::size_t row, std::size_t units, std::string_view path)
{
    if (language == Language::Chinese) {
        return "第" + number(row) + "行的输出路径长" + number(units) + "个字符，超过 260，许多 Windows 程序打不开：" +
            std::string(path);
    }
    return "Row " + number(row) + ": the output's path is " + number(units) +
        " UTF-16 units long, over 260, too long for many Windows programs: " + std::string(path);
}

// The count covers the whole column, while row and example show a single cell of it: key "日期",
// count 12, row 2 and example "45292" give: Column "日期" holds 12 numbers or dates, written as
// numbers: row 2 as "45292".
std::string number_column_line(Language language, std::string_view key, std::size_t count, std::size_t row,
                               std::string_view example)
{
    if (language == Language::Chinese) {
        return "列" + quoted(language, key) + "有" + number(count) + "个数字或日期，会写成数字，如第" + number(row) +
            "行写成" + quoted(language, example) + "；要照原样写出，请把这一列存为文本";
    }
    return "Column " + quoted(language, key) + " holds " + number(count) +
        " numbers or dates, written as numbers: row " + number(row) + " as " + quoted(language, example) +
        "; store the column as text to have them written as shown";
}

// The path comes last and without quotes, as in the other lines that end in a path.
std::string output_in_use_line(Language language, std::size_t row, std::string_view path)
{
    if (language == Language::Chinese) {
        return "第" + number(row) + "行的输出正被其他程序打开，运行无法替换它：" + std::string(path);
    }
    return "Row " + number(row) +
        ": the output is open in another program, the run cannot replace it: " + std::string(path);
}

// Meant for when something was joined and a template written; nothing_to_mend_line is the
// counterpart that says no file exists, so a caller picks one of the two.
std::string mended_line(Language language, std::string_view path, std::size_t joined)
{
    if (language == Language::Chinese) {
        return "已修复" + number(joined) + "处被分开的标记，修复后的模板：" + std::string(path);
    }
    return "Mended " + number(joined) + " split markers; the mended template: " + std::string(path);
}

std::string nothing_to_mend_line(Language language)
{
    return language == Language::Chinese ? "没有可以修复的标记，未写出任何文件"
                                         : "No marker can be mended; no file was written";
}

}  // namespace quorvane::texts
