/*
 * Turns failures met while reading or writing .docx and .xlsx packages into text, Chinese or
 * English. Causes are built from a fault code or a few values; frames set a file, part, cell or
 * XML offset beside a cause that is already text. A message is therefore built from the inside
 * out: a fault first, then perhaps xml_not_well_formed or cell_fault, then part_failure or another
 * function that takes the file. Nothing is kept between calls, and the strings returned own their
 * text, so the views passed in need only live through the call.
 */
#include "texts/package_messages.h"

#include "texts/message_forms.h"

namespace quorvane::texts {

using namespace forms;

namespace {

// The English carries its article, so the result fits straight after "not " in not_a_package and
// foreign_file. It is already in the message language, and both callers splice the same result
// into their Chinese and their English argument.
std::string type_name(PackageType type)
{
    // Whatever is not Document counts as a workbook, here and in extension(), so a third package
    // type would be named .xlsx until both functions know it.
    if (type == PackageType::Document) {
        return either(".docx 文档", "a .docx package");
    }
    return either(".xlsx 工作簿", "an .xlsx workbook");
}

// Needs no either(), as an extension reads the same in both languages. The dot is included.
std::string extension(PackageType type)
{
    return type == PackageType::Document ? ".docx" : ".xlsx";
}

}  // namespace

// Both language versions are built in full before about() is called, and the same cause goes into
// each, so the cause has to arrive in the message language already.
std::string not_a_package(std::string_view file, PackageType type, std::string_view cause)
{
    return about(file, "不是 " + type_name(type) + bracketed(cause), "not " + type_name(type) + bracketed(cause));
}

std::string damaged_package(std::string_view file, std::string_view cause)
{
    return about(file, "文件已损坏" + bracketed(cause), "damaged package" + bracketed(cause));
}

// Joins the part and a finished cause with a colon of the language's own kind. For
// "word/document.xml" and zip_fault(ZipFault::PartEncrypted) the English after the file is "part
// word/document.xml: the part is encrypted".
std::string part_failure(std::string_view file, std::string_view part, std::string_view cause)
{
    // Each view is copied into a std::string because + does not join the two types in C++17 or
    // C++20. The copy goes by the view's length, so a view needs no terminating zero.
    return about(file, "部件 " + std::string(part) + "：" + std::string(cause),
                 "part " + std::string(part) + ": " + std::string(cause));
}

// Concerns all parts of a package together; part_over_limit is the counterpart for a single one.
// The limit is ready text with its unit, such as "2 GiB", since none is added here.
std::string parts_over_package_limit(std::string_view file, std::string_view limit)
{
    return about(file, "各部件解压后超过一个文件 " + std::string(limit) + " 的上限",
                 "the parts unpack to more than the limit of " + std::string(limit) + " for one package");
}

// Writes its own brackets instead of calling bracketed(), because entry and cause share one pair:
// "cannot build the package (xl/workbook.xml: the entry passes 4 GiB)".
std::string package_not_built(std::string_view file, std::string_view entry, std::string_view cause)
{
    return about(file, "无法生成文件（" + std::string(entry) + "：" + std::string(cause) + "）",
                 "cannot build the package (" + std::string(entry) + ": " + std::string(cause) + ")");
}

// The description is passed for both languages because password_protected and foreign_file have
// already chosen one.
std::string other_kind_of_file(std::string_view file, std::string_view description)
{
    return about(file, description, description);
}

// The texts name neither file nor entry, so they tell the reader enough only inside a frame such
// as part_failure or package_not_built.
std::string zip_fault(ZipFault fault)
{
    switch (fault) {
    case ZipFault::FileIsEmpty:
        return either("文件是空的", "the file is empty");
    // A zip describes an entry twice: in the central directory after the entries, and in a local
    // header right before the entry's data. The faults from here to HeaderOtherCrcOrSize are about
    // a local header or data that is out of place or disagrees with the rest.
    case ZipFault::HeaderBeyondEntries:
        return either("条目的本地文件头在所有条目之外", "the entry's local header lies beyond the archive's entries");
    case ZipFault::HeaderMissing:
        return either("条目缺少本地文件头", "the entry's local header is missing");
    case ZipFault::DataIntoDirectory:
        return either("条目的数据伸进了中央目录", "the entry's data runs into the central directory");
    case ZipFault::HeaderNamesAnother:
        return either("条目的本地文件头写的是另一个条目", "the entry's local header names another entry");
    case ZipFault::HeaderOtherMethod:
        return either("条目的本地文件头写的是另一种压缩方法",
                      "the entry's local header states another compression method");
    case ZipFault::HeaderOtherCrcOrSize:
        return either("条目的本地文件头写的是另一个 CRC-32 或大小",
                      "the entry's local header states another CRC-32 or size");
    case ZipFault::DirectoryUnreadable:
        return either("中央目录无法读取", "the central directory cannot be read");
    // Names in a zip are relative paths. This case and the next two tell apart the ways a name can
    // break that: a root in front, a drive such as "C:", or a step upwards.
    case ZipFault::EntryNameAbsolute:
        return either("条目名是绝对路径", "the entry name is an absolute path");
    case ZipFault::EntryNameWithDrive:
        return either("条目名以盘符开头", "the entry name starts with a drive");
    case ZipFault::EntryNameClimbs:
        return either("条目名含有“..”", "the entry name holds \"..\"");
    case ZipFault::PartStoredTwice:
        return either("这个部件存了两份", "the part is stored twice");
    case ZipFault::PartMissing:
        return either("缺少这个部件", "the part is missing");
    case ZipFault::PartEncrypted:
        return either("这个部件是加密的", "the part is encrypted");
    case ZipFault::PartEndsEarly:
        return either("这个部件提前结束", "the part ends early");
    // Without zip64 records a zip counts its entries in 16 bits and its sizes and offsets in 32
    // bits. The second is where the 4 GiB in PackageOver4GiB and EntryOver4GiB comes from.
    case ZipFault::TooManyEntries:
        return either("条目多于不带 zip64 记录的 zip 能容纳的数量",
                      "more entries than a zip without zip64 records can hold");
    case ZipFault::NoNameAZipHolds:
        return either("zip 容纳不了这个名字", "no name a zip can hold");
    case ZipFault::PackageOver4GiB:
        return either("文件超过 4 GiB", "the package passes 4 GiB");
    case ZipFault::EntryOver4GiB:
        return either("条目超过 4 GiB", "the entry passes 4 GiB");
    case ZipFault::NoSuchLevel:
        return either("没有这个压缩级别", "no such compression level");
    case ZipFault::DeflateWithoutRoom:
        return either("压缩时输出空间不够", "deflate found no room for its output");
    }
    // Reached only by a value that is no enumerator, as a cast can produce. The switch has no
    // default, so a compiler that warns of unhandled enumerators can report a new fault without a
    // text; unnoticed, it would give an empty cause.
    return {};
}

// Identifies the entry by position alone. The index is handed on as it comes, with nothing added,
// so the caller decides whether counting starts at 0 or 1.
std::string entry_unreadable(std::size_t index)
{
    return either("第 " + number(index) + " 个条目无法读取", "entry " + number(index) + " cannot be read");
}

std::string entry_overlaps(std::string_view part)
{
    return either("条目与部件 " + std::string(part) + " 重叠", "the entry overlaps part " + std::string(part));
}

// The size is an exact byte count, the limit ready text. A size of 5000000 against "4 MiB" reads
// "the part unpacks to 5000000 bytes, more than the limit of 4 MiB for one part".
std::string part_over_limit(std::uint64_t size, std::string_view limit)
{
    return either("这个部件解压后有 " + std::to_string(size) + " 字节，超过单个部件 " + std::string(limit) + " 的上限",
                  "the part unpacks to " + std::to_string(size) + " bytes, more than the limit of " +
                      std::string(limit) + " for one part");
}

// The reason is appended after either() has chosen, since it is the same text for both languages.
std::string part_not_unpacked(std::string_view reason)
{
    return either("这个部件无法解压", "the part cannot be unpacked") + bracketed(reason);
}

// Says only that the content ran past the stated size, not how long it is. Where both counts are
// known, part_size_differs gives them.
std::string part_longer_than_stated(std::uint64_t stated)
{
    return either("这个部件的内容超过条目所写的 " + std::to_string(stated) + " 字节",
                  "the part holds more than the " + std::to_string(stated) + " bytes its entry states");
}

// The real size comes first and the stated one second. Both have the same type, so swapped
// arguments compile and yield a false message: (90, 120) means 90 bytes held and 120 stated.
std::string part_size_differs(std::uint64_t held, std::uint64_t stated)
{
    return either("这个部件有 " + std::to_string(held) + " 字节，条目却写着 " + std::to_string(stated) + " 字节",
                  "the part holds " + std::to_string(held) + " bytes where its entry states " + std::to_string(stated));
}

// Has no subject of its own; the file that other_kind_of_file puts in front supplies it.
std::string password_protected()
{
    return either("设有密码（请先去掉密码另存）", "protected by a password (save it without a password first)");
}

std::string foreign_file(ForeignFile what, PackageType wanted)
{
    // What the file is, in the order of ForeignFile: Chinese, then English.
    static constexpr std::string_view kForeign[][2] = {
        {"Word 97–2003 文档（.doc）", "a Word 97–2003 document (.doc)"},
        {"Excel 97–2003 工作簿（.xls）", "an Excel 97–2003 workbook (.xls)"},
        {"Office 97–2003 文件", "an Office 97–2003 file"},
        {"OpenDocument 电子表格（.ods）", "an OpenDocument spreadsheet (.ods)"},
        {"OpenDocument 文本（.odt）", "an OpenDocument text (.odt)"},
        {"OpenDocument 文件", "an OpenDocument file"},
    };
    // The enumerator's value is the row number, and nothing checks it. A new ForeignFile needs its
    // row at the same position, or the lookup takes the wrong text or reads past the end of the
    // table.
    const auto& is = kForeign[static_cast<int>(what)];
    // For ForeignFile::WordDoc with a document wanted, the English is "a Word 97–2003 document
    // (.doc), not a .docx package (save it as .docx first)".
    return either("是 " + std::string(is[0]) + "，不是 " + type_name(wanted) + "（请先另存为 " + extension(wanted) +
                      "）",
                  std::string(is[1]) + ", not " + type_name(wanted) + " (save it as " + extension(wanted) + " first)");
}

// Takes no PackageType, unlike foreign_file: the texts name .docx outright, so they suit only a
// file that was opened as a document.
std::string refused_document(RefusedDocument what)
{
    switch (what) {
    case RefusedDocument::MacroEnabled:
        return either("是启用宏的文档（.docm），不是普通的 .docx 文档",
                      "a macro-enabled document (.docm), not a plain .docx document");
    case RefusedDocument::Template:
        return either("是文档模板（.dotx），不是普通的 .docx 文档",
                      "a document template (.dotx), not a plain .docx document");
    case RefusedDocument::MacroEnabledTemplate:
        return either("是启用宏的文档模板（.dotm），不是普通的 .docx 文档",
                      "a macro-enabled document template (.dotm), not a plain .docx document");
    }
    return {};
}

// Like no_document_body, this is a predicate without a subject and reads properly only after the
// name of the file or part that a frame puts first.
std::string no_main_part()
{
    return either("没有指明主文档部件", "names no main document part");
}

std::string no_content_type()
{
    return either("这个部件没有内容类型，所以不是 .docx 文档",
                  "the part has no content type, so it is no .docx document");
}

// For a part whose content type is present but wrong, which is why the type found is quoted;
// no_content_type covers a part that has none.
std::string other_content_type(std::string_view type)
{
    return either("这个部件的内容类型是“" + std::string(type) + "”，不是 .docx 文档的",
                  "the part has the content type \"" + std::string(type) + "\", not that of a .docx document");
}

std::string no_document_body()
{
    return either("没有 Word 文档的正文", "holds no word-processing document body");
}

// In English the offset follows the cause with no punctuation between, so the cause must run on
// into " at offset". xml_fault(XmlFault::SecondRoot) with 812 gives "not well-formed XML (a second
// root element at offset 812)". The Chinese sets the offset off with its own comma.
std::string xml_not_well_formed(std::string_view what, std::size_t offset)
{
    return either("XML 格式有误（" + std::string(what) + "，位于第 " + number(offset) + " 字节）",
                  "not well-formed XML (" + std::string(what) + " at offset " + number(offset) + ")");
}

std::string xml_needs_memory(std::string_view limit)
{
    return either("读取这段 XML 需要超过 " + std::string(limit) + " 的内存",
                  "the XML needs more than " + std::string(limit) + " of memory to read");
}

// Here the limit is a bare count, because the nouns it counts follow it; xml_needs_memory takes an
// amount with its unit instead.
std::string xml_too_many_nodes(std::string_view limit, std::size_t offset)
{
    return either("太大，无法填写：标签、属性和文字超过 " + std::string(limit) +
                      " 个（整体读取的部件最多只能有这么多，位于第 " + number(offset) + " 字节）",
                  "too large to fill: more than " + std::string(limit) +
                      " tags, attributes and texts (the most a part read whole may hold, at offset " + number(offset) +
                      ")");
}

// Most texts are noun phrases without a final stop, made to stand as the first argument of
// xml_not_well_formed, which adds the offset.
std::string xml_fault(XmlFault fault)
{
    switch (fault) {
    case XmlFault::InvalidUtf8:
        return either("无效的 UTF-8", "invalid UTF-8");
    case XmlFault::InvalidUtf16:
        return either("无效的 UTF-16", "invalid UTF-16");
    case XmlFault::ReferenceOutsideRoot:
        return either("根元素之外有引用", "a reference outside the root element");
    case XmlFault::CdataEndInText:
        return either("文字中有“]]>”", "\"]]>\" in text");
    case XmlFault::TextOutsideRoot:
        return either("根元素之外有文字", "text outside the root element");
    case XmlFault::SecondRoot:
        return either("有第二个根元素", "a second root element");
    case XmlFault::LessThanWithoutName:
        return either("“<”后面没有名字", "\"<\" not followed by a name");
    case XmlFault::UnexpectedInStartTag:
        return either("开始标签中有意外的字符", "an unexpected character in a start tag");
    case XmlFault::ValueWithoutQuotes:
        return either("属性值没有引号", "an attribute value without quotes");
    case XmlFault::LessThanInValue:
        return either("属性值中有“<”", "\"<\" in an attribute value");
    case XmlFault::AttributesNotSeparated:
        return either("属性之间没有空白", "attributes not separated by white space");
    case XmlFault::SlashWithoutGreaterThan:
        return either("标签中的“/”后面不是“>”", "\"/\" not followed by \">\" in a tag");
    case XmlFault::EndTagWithoutName:
        return either("“</”后面没有名字", "\"</\" not followed by a name");
    case XmlFault::UnexpectedInEndTag:
        return either("结束标签中有意外的字符", "an unexpected character in an end tag");
    case XmlFault::CdataOutsideRoot:
        return either("根元素之外有 CDATA 段", "a CDATA section outside the root element");
    case XmlFault::BangOpensNothing:
        return either("“<!”开始的既不是注释也不是 CDATA 段", "\"<!\" that opens neither a comment nor a CDATA section");
    case XmlFault::DoubleHyphenInComment:
        return either("注释中有“--”", "\"--\" inside a comment");
    case XmlFault::InstructionWithoutTarget:
        return either("处理指令没有正确的目标", "a processing instruction without a proper target");
    // XML allows its declaration only at the very start; even white space in front of it breaks
    // the rule.
    case XmlFault::DeclarationNotFirst:
        return either("XML 声明不在部件开头", "an XML declaration that does not open the part");
    case XmlFault::DeclarationMalformed:
        return either("XML 声明格式有误", "an XML declaration that is not well-formed");
    case XmlFault::EndsInsideMarkup:
        return either("部件在标记中间结束", "the part ends inside markup");
    case XmlFault::NoRoot:
        return either("没有根元素", "no root element");
    }
    // As in zip_fault, only a value outside the enumeration gets here, and its cause would be
    // empty.
    return {};
}

// The English ends in a comma to close its "which" clause before " at offset" follows: "character
// U+0001, which XML does not allow, at offset 17". Outside xml_not_well_formed that comma would be
// left hanging.
std::string xml_character_not_allowed(std::string_view character)
{
    return either("XML 不允许的字符 " + std::string(character),
                  "character " + std::string(character) + ", which XML does not allow,");
}

std::string xml_attribute_without_value(std::string_view name)
{
    return either("属性“" + std::string(name) + "”没有值", "attribute \"" + std::string(name) + "\" without a value");
}

// The name is passed bare, as the "</" and ">" are added here; xml_ends_inside adds its angle
// brackets likewise.
std::string xml_end_tag_without_start(std::string_view name)
{
    return either("结束标签 </" + std::string(name) + "> 没有对应的开始标签",
                  "end tag </" + std::string(name) + "> without a start tag");
}

std::string xml_declaration_too_long(std::size_t longest)
{
    return either("XML 声明长于 " + number(longest) + " 个字符",
                  "an XML declaration longer than " + number(longest) + " characters");
}

// Ends in a comma for the same reason as xml_character_not_allowed, and so does the English of
// xml_encoding_disagrees.
std::string xml_encoding_unknown(std::string_view encoding)
{
    return either("编码“" + std::string(encoding) + "”；部件只能是 UTF-8 或 UTF-16",
                  "the encoding \"" + std::string(encoding) + "\"; parts are UTF-8 or UTF-16,");
}

// The first argument is what the part declares, the second the form it is really in. Both are
// views, so a swap goes unnoticed by the compiler and turns the statement round.
std::string xml_encoding_disagrees(std::string_view encoding, std::string_view form)
{
    return either("声明的编码是“" + std::string(encoding) + "”，部件却是 " + std::string(form),
                  "the encoding \"" + std::string(encoding) + "\" declared for a part in " + std::string(form) + ",");
}

std::string xml_ends_inside(std::string_view element)
{
    return either("部件在 <" + std::string(element) + "> 中间结束",
                  "the part ends inside <" + std::string(element) + ">");
}

// Takes the row number as text, so that one too large for an integer type, or no number at all,
// can still be quoted as it was given.
std::string row_number_out_of_range(std::string_view number_text)
{
    return either("行号“" + std::string(number_text) + "”超出范围",
                  "row number \"" + std::string(number_text) + "\" is out of range");
}

std::string more_rows_than_a_sheet()
{
    return either("行数超过一张工作表能容纳的", "more rows than a sheet can hold");
}

std::string not_a_cell_reference(std::string_view text)
{
    return either("“" + std::string(text) + "”不是单元格引用", "\"" + std::string(text) + "\" is no cell reference");
}

std::string more_cells_than_a_row(std::size_t row)
{
    return either("第 " + number(row) + " 行的单元格超过一张工作表能容纳的",
                  "row " + number(row) + " has more cells than a sheet can hold");
}

// Puts the cell before a predicate from one of the four functions that follow. cell_fault("B2",
// cell_not_a_number("abc")) gives "cell B2 holds "abc", which is no number".
std::string cell_fault(std::string_view cell, std::string_view cause)
{
    return either("单元格 " + std::string(cell) + " " + std::string(cause),
                  "cell " + std::string(cell) + " " + std::string(cause));
}

// The Chinese opens with a particle that ties it to the cell's name, so neither language's text
// can stand alone; the next three functions are built the same way.
std::string cell_type_unknown(std::string_view type)
{
    return either("的类型“" + std::string(type) + "”无法识别", "has the unknown type \"" + std::string(type) + "\"");
}

std::string cell_not_a_number(std::string_view value)
{
    return either("中的“" + std::string(value) + "”不是数字",
                  "holds \"" + std::string(value) + "\", which is no number");
}

std::string cell_not_a_boolean(std::string_view value)
{
    return either("中的“" + std::string(value) + "”不是逻辑值",
                  "holds \"" + std::string(value) + "\", which is no boolean");
}

// A shared string cell stores an index into the workbook's string table. The value is that index
// as text, so a malformed one can be shown as well as one past the end.
std::string shared_string_missing(std::string_view value)
{
    return either("引用的共享字符串“" + std::string(value) + "”在表格中不存在",
                  "refers to shared string \"" + std::string(value) + "\", which the table does not hold");
}

std::string too_many_shared_strings(std::size_t most)
{
    return either("共享字符串超过 " + number(most) + " 个", "more than " + number(most) + " shared strings");
}

std::string sheet_without_name()
{
    return either("有一张工作表没有名字", "a sheet has no name");
}

std::string sheet_without_part(std::string_view sheet)
{
    return either("工作表“" + std::string(sheet) + "”没有对应的部件",
                  "no worksheet part for sheet \"" + std::string(sheet) + "\"");
}

// From here to workbook_not_written the functions call about() themselves. Their results already
// name the file and are not causes to be put into another frame.
std::string cell_before_any_sheet(std::string_view file)
{
    return about(file, "单元格文字出现在任何工作表之前", "a cell text comes before any sheet");
}

std::string workbook_not_created(std::string_view file)
{
    return about(file, "无法创建工作簿（内存不够）", "cannot create the workbook (out of memory)");
}

std::string sheet_name_refused(std::string_view file, std::string_view sheet, std::string_view reason)
{
    return about(file, "工作表名“" + std::string(sheet) + "”不被接受" + bracketed(reason),
                 "sheet name \"" + std::string(sheet) + "\" refused" + bracketed(reason));
}

std::string sheet_not_added(std::string_view file, std::string_view sheet)
{
    return about(file, "无法添加工作表“" + std::string(sheet) + "”",
                 "cannot add the sheet \"" + std::string(sheet) + "\"");
}

// Row and column appear just as passed, with nothing added and no column letter, so the caller
// must hand over the numbers a reader should see. Row comes first: 3 and 2 read "row 3, column 2".
std::string cell_refused(std::string_view file, std::string_view sheet, std::size_t row, std::size_t column,
                         std::string_view reason)
{
    return about(file,
                 "工作表“" + std::string(sheet) + "”第 " + number(row) + " 行第 " + number(column) + " 列不被接受" +
                     bracketed(reason),
                 "sheet \"" + std::string(sheet) + "\", row " + number(row) + ", column " + number(column) +
                     " refused" + bracketed(reason));
}

std::string workbook_not_written(std::string_view file, std::string_view reason)
{
    return about(file, "无法写入" + bracketed(reason), "cannot be written" + bracketed(reason));
}

std::string table_without_row(std::size_t row)
{
    return either("表格没有第 " + number(row) + " 行", "table has no row " + number(row));
}

// Names both positions, because rows of one table may differ in their number of cells;
// table_without_row covers the case where the row itself is absent.
std::string row_without_cell(std::size_t row, std::size_t cell)
{
    return either("表格第 " + number(row) + " 行没有第 " + number(cell) + " 个单元格",
                  "table row " + number(row) + " has no cell " + number(cell));
}

// One text serves zero rows and zero columns alike.
std::string table_without_size()
{
    return either("表格至少要有一行一列", "a table needs at least one row and one column");
}

}  // namespace quorvane::texts
