// Damaged and hostile packages, run end to end through the quorvane-batch driver: each ends the run
// with exit status 1 and one line on standard error naming the file, the part and the cause,
// writes no output, leaves no temporary file and touches nothing outside the template's
// folder; or, where the package is sound in a form other writers use, the run succeeds.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "support/batch_run_process.h"
#include "support/compound_file.h"
#include "support/docx_fixture.h"
#include "support/raw_zip.h"
#include "support/utf16.h"
#include "support/xlsx_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::PackageParts;
using testing::RawEntry;

constexpr const char* kTemplate = "模板.docx";
constexpr const char* kTable = "名单.xlsx";
// The output name is the template's stem, a hyphen and the name from the table's only record.
constexpr const char* kOutput = "模板-李四.docx";

constexpr std::string_view kBody = "<w:p><w:r><w:t>甲方：oo名称oo</w:t></w:r></w:p>";
// The length matters: these are 163 bytes in UTF-8, and the case whose entry states 5000 more
// expects the figures 163 and 5163. A change here has to be carried over to that message.
constexpr std::string_view kHeaderXml =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:p><w:r><w:t>页眉</w:t></w:r></w:p></w:hdr>)";

// A sound package that the cases damage one detail at a time. The order of parts counts:
// image1.bin is appended last, and the case whose data runs into the central directory needs the
// last entry. No relationship is added for it, so the cases that damage it show that a part is
// checked even when nothing here leads to it.
PackageParts template_parts()
{
    PackageParts parts = testing::docx_parts(kBody);
    // The header is reached from the document, so it is read as XML.
    std::string& rels = testing::part_named(parts, "word/_rels/document.xml.rels");
    // Goes just before the closing tag, inside the root. insert throws if the tag is not found, so
    // a changed fixture cannot pass unnoticed. rId9 has to stay unlike the identifiers already in
    // the part.
    rels.insert(rels.find("</Relationships>"),
                R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
                R"(relationships/header" Target="header1.xml"/>)");
    parts.emplace_back("word/header1.xml", std::string(kHeaderXml));
    parts.emplace_back("word/media/image1.bin", std::string(2048, 'x'));
    return parts;
}

// Cells of type s hold an index into the shared strings: 0 is the key oo名称oo and 1 is 李四. Going
// through that table gives the package a sharedStrings.xml part for the cases to damage.
PackageParts table_parts()
{
    return testing::workbook_parts({{"替换信息",
                                     "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                     "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>"}},
                                   "<si><t>oo名称oo</t></si><si><t>李四</t></si>");
}

// The body text starts at offset 525 of the document part, and the offsets in the expected
// messages build on that. For example, three opening tags of 5 bytes each and the letter a take 16
// bytes, so the next byte is at 541, as the invalid UTF-8 case expects.
std::string with_document(std::string_view body_xml)
{
    PackageParts parts = template_parts();
    testing::part_named(parts, "word/document.xml") = testing::docx_document_xml(body_xml);
    return testing::make_zip(parts);
}

// Swaps the whole content before the parts are packed, so the zip entry matches the new content
// and only the XML can be at fault.
std::string with_part(PackageParts parts, std::string_view name, std::string content)
{
    testing::part_named(parts, name) = std::move(content);
    return testing::make_zip(parts);
}

// Just the declared type changes; the part's name and XML stay as they are, so the run has to
// judge the document by its type. replace throws if the plain type is not found.
std::string with_content_type(std::string_view type)
{
    PackageParts parts = template_parts();
    std::string& types = testing::part_named(parts, "[Content_Types].xml");
    const std::string plain = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    types.replace(types.find(plain), plain.size(), type);
    return testing::make_zip(parts);
}

// The package of `parts` with entry `name` changed by `change` before it is written.
std::string with_raw_entry(const PackageParts& parts, std::string_view name,
                           const std::function<void(RawEntry&)>& change)
{
    // The fields under entry.local affect the local header alone, which is how the cases make the
    // two records of one entry disagree. If no entry bears the name, the package comes out
    // unchanged.
    auto entries = testing::raw_entries(parts);
    for (RawEntry& entry : entries) {
        if (entry.name == name) {
            change(entry);
        }
    }
    return testing::make_raw_zip(entries);
}

// The package of `parts` with every entry changed by `change` before it is written.
std::string with_every_raw_entry(const PackageParts& parts, const std::function<void(RawEntry&)>& change)
{
    // Serves traits that a writer gives to its whole package, such as padding or data descriptors.
    auto entries = testing::raw_entries(parts);
    for (RawEntry& entry : entries) {
        change(entry);
    }
    return testing::make_raw_zip(entries);
}

// Microsoft's padding field (0xA220), which Word for the web writes into local headers only.
std::string microsoft_padding(std::uint16_t padding)
{
    // The numbers are little-endian, and the first counts all that follows it: four bytes plus the
    // padding. With a padding of 17 it is 21, stored as 15 00, and the whole field is 25 bytes
    // long. The sum has to fit 16 bits, so the padding may be at most 65531.
    std::string field = {'\x20', '\xA2', static_cast<char>((padding + 4) & 0xFF), static_cast<char>((padding + 4) >> 8),
                         '\x28', '\xA0', static_cast<char>(padding & 0xFF),       static_cast<char>(padding >> 8)};
    return field + std::string(padding, '\0');
}

std::string with_extra_entry(const PackageParts& parts, RawEntry extra)
{
    // The added entry comes last, behind the sound ones, so a refusal shows that the list of
    // entries is looked at to its end.
    auto entries = testing::raw_entries(parts);
    entries.push_back(std::move(extra));
    return testing::make_raw_zip(entries);
}

// A shared string table that unpacks to about `megabytes` MiB from a few kilobytes.
RawEntry shared_strings_bomb(std::uint64_t megabytes)
{
    const std::string head = testing::shared_strings_xml("<si><t>oo名称oo</t></si><si><t>李四</t></si>");
    // Drops the closing tag so that the repeated items land inside the root; the tag is handed to
    // repeated_entry separately, to follow the last of them.
    const std::string open = head.substr(0, head.rfind("</sst>"));
    std::string item;
    // Each item is 20 bytes, so the block stops at 52,429 items and 1,048,580 bytes, just over 1
    // MiB. Repeated 1024 times that is 1,073,745,920 bytes, and the 181 bytes of head and closing
    // tag bring it to the 1073746101 in the expected message.
    while (item.size() < (1u << 20)) {
        item += "<si><t>bomb</t></si>";
    }
    return testing::repeated_entry("xl/sharedStrings.xml", open, item, megabytes, "</sst>");
}

// A package protected by a password, as Office writes it: the encrypted package and what
// describes the encryption, beyond the first sector of the directory.
std::string protected_by_password()
{
    // The first literal is split because a hexadecimal escape takes in the hex digits that follow
    // it, and the D and a of DataSpaces are such digits.
    return testing::compound_file({"\x06"
                                   "DataSpaces",
                                   "Version", "DataSpaceMap", "DataSpaceInfo", "StrongEncryptionDataSpace",
                                   "EncryptionInfo", "EncryptedPackage"});
}

// The argument completes the media type, so "text" gives application/vnd.oasis.opendocument.text.
// The mimetype entry comes first, where the OpenDocument format wants it.
std::string opendocument(const std::string& type)
{
    return testing::make_zip({{"mimetype", "application/vnd.oasis.opendocument." + type},
                              {"content.xml", "<office:document-content/>"},
                              {"META-INF/manifest.xml", "<manifest:manifest/>"}});
}

// Both files are given as functions, so their bytes are built when a test runs and not when the
// cases are registered; some of them unpack to hundreds of megabytes.
struct BadInput {
    const char* name;
    // The template's and the table's bytes.
    std::function<std::string()> template_bytes;
    std::function<std::string()> table_bytes;
    // Which file the description names, and what it says after the file name.
    const char* named_file;
    // Compared in full with the rest of the line, so wording, part name and numbers all count.
    const char* description;
};

void PrintTo(const BadInput& input, std::ostream* out)
{
    *out << input.name;
}

// Stands in the cases that damage the table alone, so the template cannot be what ends the run.
std::string good_template()
{
    return testing::make_zip(template_parts());
}

std::string good_table()
{
    return testing::make_zip(table_parts());
}

class BadPackage : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadPackage, EndsTheRunWithOneLineNamingFilePartAndCause)
{
    // Two sibling folders lie under root: the run works in one, and the other, with its file and
    // its empty subfolder, shows whether something was written or removed outside.
    testing::TempDir root;
    const auto work = root.path() / "work";
    const auto outside = root.path() / "outside";
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(outside / "x");
    testing::write_binary_file(outside / "keep.txt", "keep");
    // The u8 literals are read as UTF-8 on every platform, while a plain char string would be
    // taken in the platform's own narrow encoding.
    testing::write_binary_file(work / std::filesystem::path(u8"模板.docx"), GetParam().template_bytes());
    testing::write_binary_file(work / std::filesystem::path(u8"名单.xlsx"), GetParam().table_bytes());
    const std::string template_path = root.file(std::string("work/") + kTemplate);
    const std::string table_path = root.file(std::string("work/") + kTable);
    testing::TempDir scratch;

    // The log goes to a folder of its own, since the listings below allow nothing new in work or
    // root.
    const auto outcome =
        testing::run_process(BATCH_RUN_EXE, {"--log", scratch.file("run.log"), template_path, table_path}, scratch);

    EXPECT_EQ(outcome.exit_code, 1);
    const auto lines = testing::lines_of(outcome.err);
    // Fatal, because lines[0] is read next and an empty list has no such element.
    ASSERT_EQ(lines.size(), 1u) << outcome.err;
    // string_view makes this a comparison of text; two plain char pointers would compare
    // addresses.
    const std::string file = std::string_view(GetParam().named_file) == kTemplate ? template_path : table_path;
    EXPECT_EQ(lines[0], file + ": " + GetParam().description);
    std::vector<std::string> inputs{kTemplate, kTable};
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(testing::TempDir::listing_of(work), inputs);
    EXPECT_EQ(testing::TempDir::listing_of(root.path()), (std::vector<std::string>{"outside", "work"}));
    EXPECT_EQ(testing::TempDir::listing_of(outside), (std::vector<std::string>{"keep.txt", "x"}));
    EXPECT_TRUE(testing::TempDir::listing_of(outside / "x").empty());
}

// Each case damages one of the two files and takes the sound one for the other. The descriptions
// hold exact offsets and sizes, so a change to the XML of the fixtures shifts them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPackage,
    ::testing::Values(
        BadInput{"template_not_a_zip", [] { return std::string("plain text, no zip"); }, good_table, kTemplate,
                 "not a .docx package (Not a zip archive)"},
        BadInput{"template_protected_by_password", protected_by_password, good_table, kTemplate,
                 "protected by a password (save it without a password first)"},
        BadInput{"template_word_97",
                 [] {
                     // Split after the escape, since the C of CompObj would be taken as one more
                     // hex digit.
                     return testing::compound_file({"\x01"
                                                    "CompObj",
                                                    "1Table", "WordDocument"});
                 },
                 good_table, kTemplate, "a Word 97–2003 document (.doc), not a .docx package (save it as .docx first)"},
        BadInput{"template_opendocument_text", [] { return opendocument("text"); }, good_table, kTemplate,
                 "an OpenDocument text (.odt), not a .docx package (save it as .docx first)"},
        BadInput{"table_protected_by_password", good_template, protected_by_password, kTable,
                 "protected by a password (save it without a password first)"},
        BadInput{"table_excel_97", good_template,
                 [] {
                     // The stream names tell these files apart: Workbook here, WordDocument in the
                     // Word case and EncryptedPackage in the protected one.
                     return testing::compound_file({"Workbook",
                                                    "\x05"
                                                    "SummaryInformation"});
                 },
                 kTable, "an Excel 97–2003 workbook (.xls), not an .xlsx workbook (save it as .xlsx first)"},
        BadInput{"table_opendocument_spreadsheet", good_template, [] { return opendocument("spreadsheet"); }, kTable,
                 "an OpenDocument spreadsheet (.ods), not an .xlsx workbook (save it as .xlsx first)"},
        BadInput{"template_part_with_bad_crc",
                 [] {
                     // Flips one bit of the stated CRC-32 and leaves the data alone, so the data
                     // still unpacks and just the checksum disagrees.
                     return with_raw_entry(template_parts(), "word/media/image1.bin",
                                           [](RawEntry& entry) { entry.crc32 ^= 1; });
                 },
                 good_table, kTemplate, "part word/media/image1.bin: the part cannot be unpacked (CRC error)"},
        BadInput{"template_part_claiming_4_gib",
                 [] {
                     // 0xFFFFFFF0 is the 4294967280 of the message. The stated size is enough to
                     // refuse the part, although its data is just 2048 bytes.
                     return with_raw_entry(template_parts(), "word/media/image1.bin",
                                           [](RawEntry& entry) { entry.size = 0xFFFFFFF0; });
                 },
                 good_table, kTemplate,
                 "part word/media/image1.bin: the part unpacks to 4294967280 bytes, more than the limit of "
                 "256 MiB for one part"},
        BadInput{"template_part_holding_more_than_stated",
                 [] {
                     // The data is 2048 bytes, so unpacking goes beyond the 100 stated here.
                     return with_raw_entry(template_parts(), "word/media/image1.bin",
                                           [](RawEntry& entry) { entry.size = 100; });
                 },
                 good_table, kTemplate,
                 "part word/media/image1.bin: the part holds more than the 100 bytes its entry states"},
        BadInput{"template_part_holding_less_than_stated",
                 [] {
                     return with_raw_entry(template_parts(), "word/header1.xml",
                                           [](RawEntry& entry) { entry.size += 5000; });
                 },
                 good_table, kTemplate, "part word/header1.xml: the part holds 163 bytes where its entry states 5163"},
        BadInput{"template_parts_beyond_1_gib",
                 [] {
                     auto entries = testing::raw_entries(template_parts());
                     // Five parts of 250 MiB each: a single one stays under the 256 MiB allowed
                     // for a part, four make 1000 MiB, and the fifth takes the sum to 1250 MiB,
                     // past the 1024 MiB of the package limit.
                     for (int index = 0; index < 5; ++index) {
                         entries.push_back(testing::repeated_entry("word/media/big" + std::to_string(index) + ".bin",
                                                                   "", std::string(1 << 20, 'z'), 250, ""));
                     }
                     return testing::make_raw_zip(entries);
                 },
                 good_table, kTemplate, "the parts unpack to more than the limit of 1 GiB for one package"},
        BadInput{"template_entry_climbing_out",
                 [] { return with_extra_entry(template_parts(), testing::deflated_entry("../../x/evil.xml", "<a/>")); },
                 good_table, kTemplate, "part ../../x/evil.xml: the entry name holds \"..\""},
        BadInput{"template_entry_absolute",
                 [] { return with_extra_entry(template_parts(), testing::deflated_entry("/tmp/evil.xml", "<a/>")); },
                 good_table, kTemplate, "part /tmp/evil.xml: the entry name is an absolute path"},
        BadInput{"template_entry_twice",
                 [] {
                     // Differs from word/header1.xml in letter case alone, so the refusal shows
                     // that part names are compared without regard to case.
                     return with_extra_entry(template_parts(),
                                             testing::deflated_entry("Word/Header1.xml", std::string(kHeaderXml)));
                 },
                 good_table, kTemplate, "part word/header1.xml: the part is stored twice"},
        BadInput{"template_local_header_naming_another_entry",
                 [] {
                     return with_raw_entry(template_parts(), "word/header1.xml",
                                           [](RawEntry& entry) { entry.local.name = "word/header2.xml"; });
                 },
                 good_table, kTemplate, "part word/header1.xml: the entry's local header names another entry"},
        BadInput{"template_local_header_with_another_method",
                 [] {
                     // In the zip format 0 is the method of data stored uncompressed, which the
                     // central directory does not state for this entry.
                     return with_raw_entry(template_parts(), "word/styles.xml",
                                           [](RawEntry& entry) { entry.local.method = 0; });
                 },
                 good_table, kTemplate,
                 "part word/styles.xml: the entry's local header states another compression method"},
        BadInput{"template_local_header_with_another_crc",
                 [] {
                     // Derived from entry.crc32, so the directory keeps the right value and the
                     // local copy is off by one bit.
                     return with_raw_entry(template_parts(), "word/document.xml",
                                           [](RawEntry& entry) { entry.local.crc32 = entry.crc32 ^ 4; });
                 },
                 good_table, kTemplate,
                 "part word/document.xml: the entry's local header states another CRC-32 or size"},
        BadInput{"template_entries_overlapping",
                 [] {
                     return with_raw_entry(template_parts(), "[Content_Types].xml", [](RawEntry& entry) {
                         // The entry claims 40 bytes past its data. A local header has 30 fixed
                         // bytes and then the name, 41 in all for _rels/.rels, so the claim ends
                         // inside the header of the next entry.
                         entry.stated_stored_size = static_cast<std::uint32_t>(entry.stored.size() + 40);
                     });
                 },
                 good_table, kTemplate, "part _rels/.rels: the entry overlaps part [Content_Types].xml"},
        BadInput{"template_last_entry_running_into_the_directory",
                 [] {
                     return with_raw_entry(template_parts(), "word/media/image1.bin", [](RawEntry& entry) {
                         // One byte is enough, because the central directory follows the data of
                         // the last entry at once.
                         entry.stated_stored_size = static_cast<std::uint32_t>(entry.stored.size() + 1);
                     });
                 },
                 good_table, kTemplate, "part word/media/image1.bin: the entry's data runs into the central directory"},
        BadInput{"table_local_header_naming_another_entry", good_template,
                 [] {
                     // Unlike the check for parts stored twice, this one minds letter case: a
                     // capital W already makes it another name.
                     return with_raw_entry(table_parts(), "xl/workbook.xml",
                                           [](RawEntry& entry) { entry.local.name = "xl/Workbook.xml"; });
                 },
                 kTable, "part xl/workbook.xml: the entry's local header names another entry"},
        BadInput{"template_macro_enabled",
                 [] { return with_content_type("application/vnd.ms-word.document.macroEnabled.main+xml"); }, good_table,
                 kTemplate, "part word/document.xml: a macro-enabled document (.docm), not a plain .docx document"},
        BadInput{"template_is_a_template",
                 [] {
                     // The XML inside is that of a plain document, so the declared type alone
                     // brings the refusal and decides which kind the message names.
                     return with_content_type(
                         "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
                 },
                 good_table, kTemplate,
                 "part word/document.xml: a document template (.dotx), not a plain .docx document"},
        BadInput{"template_macro_enabled_template",
                 [] { return with_content_type("application/vnd.ms-word.template.macroEnabledTemplate.main+xml"); },
                 good_table, kTemplate,
                 "part word/document.xml: a macro-enabled document template (.dotm), not a plain .docx document"},
        BadInput{"template_invalid_utf8", [] { return with_document("<w:p><w:r><w:t>a\xC3\x28</w:t></w:r></w:p>"); },
                 good_table, kTemplate, "part word/document.xml: not well-formed XML (invalid UTF-8 at offset 541)"},
        BadInput{"template_forbidden_character_reference",
                 [] { return with_document("<w:p><w:r><w:t>a&#1;</w:t></w:r></w:p>"); }, good_table, kTemplate,
                 "part word/document.xml: not well-formed XML (the character reference &#1;, which names no "
                 "character XML allows, at offset 541)"},
        BadInput{"template_forbidden_character", [] { return with_document("<w:p><w:r><w:t>a\x0B</w:t></w:r></w:p>"); },
                 good_table, kTemplate,
                 "part word/document.xml: not well-formed XML (character U+000B, which XML does not allow, at "
                 "offset 541)"},
        BadInput{"template_duplicate_attribute",
                 [] { return with_document(R"(<w:p><w:pPr><w:jc w:val="left" w:val="right"/></w:pPr></w:p>)"); },
                 good_table, kTemplate,
                 "part word/document.xml: not well-formed XML (attribute \"w:val\" given twice at offset 556)"},
        BadInput{"template_document_type_declaration",
                 [] {
                     PackageParts parts = template_parts();
                     std::string& xml = testing::part_named(parts, "word/document.xml");
                     // Goes right behind the XML declaration, which takes the first 55 bytes;
                     // hence offset 55 in the message.
                     xml.insert(xml.find("?>") + 2, "<!DOCTYPE w:document [<!ENTITY a \"aaaa\">]>");
                     return testing::make_zip(parts);
                 },
                 good_table, kTemplate,
                 "part word/document.xml: not well-formed XML (a document type declaration, which package parts "
                 "may not hold, at offset 55)"},
        BadInput{"template_header_not_well_formed",
                 [] { return with_part(template_parts(), "word/header1.xml", "<w:hdr xmlns:w=\"u\"><w:p></w:hdr>"); },
                 good_table, kTemplate,
                 "part word/header1.xml: not well-formed XML (end tag </w:hdr> where </w:p> belongs at offset 24)"},
        BadInput{"template_prefix_never_declared",
                 [] {
                     PackageParts parts = template_parts();
                     std::string& xml = testing::part_named(parts, "word/document.xml");
                     // Both strings are 10 bytes long, so nothing behind them shifts. One changed
                     // letter turns the declaration of w14 into an ordinary attribute whose prefix
                     // nobody declared.
                     xml.replace(xml.find("xmlns:w14="), 10, "xmljs:w14=");
                     return testing::make_zip(parts);
                 },
                 good_table, kTemplate,
                 "part word/document.xml: not well-formed XML (the undeclared prefix \"xmljs\" at offset 433)"},
        BadInput{"template_name_with_empty_prefix",
                 [] { return with_document(R"(<w:tbl><w:tblGrid><:gridCol w:w="2000"/></w:tblGrid></w:tbl>)"); },
                 good_table, kTemplate,
                 "part word/document.xml: not well-formed XML (the name \":gridCol\", which is no qualified name, at "
                 "offset 544)"},
        BadInput{"template_document_of_tiny_elements",
                 [] {
                     auto entries = testing::raw_entries(template_parts());
                     const std::string document = testing::docx_document_xml("<w:p/>");
                     const auto middle = document.find("<w:p/>");
                     std::string paragraphs;
                     // Each empty paragraph is 6 bytes, so the block holds 174,763 of them. Thirty
                     // blocks make 5,242,890 elements, past the 4,000,000 allowed, in about 30
                     // MiB, so the 256 MiB limit on a part is not what stops the run.
                     while (paragraphs.size() < (1u << 20)) {
                         paragraphs += "<w:p/>";
                     }
                     for (RawEntry& entry : entries) {
                         if (entry.name == "word/document.xml") {
                             // The document is cut at its one paragraph, so the blocks start at
                             // offset 525. From there 3,999,990 paragraphs of 6 bytes lead to the
                             // 24000465 of the message; the limit is met ten short of 4,000,000
                             // because what precedes the paragraphs counts too.
                             entry = testing::repeated_entry(entry.name, document.substr(0, middle), paragraphs, 30,
                                                             document.substr(middle));
                         }
                     }
                     return testing::make_raw_zip(entries);
                 },
                 good_table, kTemplate,
                 "part word/document.xml: too large to fill: more than 4,000,000 tags, attributes and texts (the "
                 "most a part read whole may hold, at offset 24000465)"},
        BadInput{"table_shared_strings_unpacking_to_1_gib", good_template,
                 [] {
                     auto entries = testing::raw_entries(table_parts());
                     // The sound part is taken out before the large one is added; with two of that
                     // name the run would end on a part stored twice.
                     std::erase_if(entries, [](const RawEntry& entry) { return entry.name == "xl/sharedStrings.xml"; });
                     entries.push_back(shared_strings_bomb(1024));
                     return testing::make_raw_zip(entries);
                 },
                 kTable,
                 "part xl/sharedStrings.xml: the part unpacks to 1073746101 bytes, more than the limit of 256 MiB "
                 "for one part"},
        BadInput{"table_shared_strings_understating_their_size", good_template,
                 [] {
                     auto entries = testing::raw_entries(table_parts());
                     std::erase_if(entries, [](const RawEntry& entry) { return entry.name == "xl/sharedStrings.xml"; });
                     entries.push_back(shared_strings_bomb(1024));
                     // States 64 KiB for about 1 GiB of content, so the check of the stated size
                     // lets the part through and the excess has to be noticed while unpacking.
                     entries.back().size = 65536;
                     return testing::make_raw_zip(entries);
                 },
                 kTable, "part xl/sharedStrings.xml: the part holds more than the 65536 bytes its entry states"},
        BadInput{"table_sheet_with_bad_crc", good_template,
                 [] {
                     return with_raw_entry(table_parts(), "xl/worksheets/sheet1.xml",
                                           [](RawEntry& entry) { entry.crc32 ^= 0x80; });
                 },
                 kTable, "part xl/worksheets/sheet1.xml: the part cannot be unpacked (CRC error)"},
        BadInput{"table_invalid_utf8", good_template,
                 [] {
                     // The items start at offset 127 of the part. The first takes 26 bytes and the
                     // two opening tags of the second take 7, which puts the bad byte at 160.
                     return with_part(table_parts(), "xl/sharedStrings.xml",
                                      testing::shared_strings_xml("<si><t>oo名称oo</t></si><si><t>\xFF</t></si>"));
                 },
                 kTable, "part xl/sharedStrings.xml: not well-formed XML (invalid UTF-8 at offset 160)"},
        BadInput{"table_prefix_never_declared", good_template,
                 [] {
                     // The second item starts at 127 + 26 = 153, and its name, where the prefix
                     // stands, one byte later at 154.
                     return with_part(table_parts(), "xl/sharedStrings.xml",
                                      testing::shared_strings_xml("<si><t>oo名称oo</t></si><x:si/>"));
                 },
                 kTable, "part xl/sharedStrings.xml: not well-formed XML (the undeclared prefix \"x\" at offset 154)"},
        BadInput{"table_entry_climbing_out", good_template,
                 [] { return with_extra_entry(table_parts(), testing::deflated_entry("xl/../../evil.xml", "<a/>")); },
                 kTable, "part xl/../../evil.xml: the entry name holds \"..\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds no expected text, because these inputs share one outcome: exit code 0, nothing on standard
// error and one filled document.
struct SoundInput {
    const char* name;
    std::function<std::string()> template_bytes;
    std::function<std::string()> table_bytes;
};

void PrintTo(const SoundInput& input, std::ostream* out)
{
    *out << input.name;
}

PackageParts with_backslashes(PackageParts parts)
{
    // The parts are a sequence of pairs, so names can be edited in place, and they came in by
    // value, so the caller's own are untouched.
    for (auto& [name, content] : parts) {
        std::replace(name.begin(), name.end(), '/', '\\');
    }
    return parts;
}

class SoundPackage : public ::testing::TestWithParam<SoundInput> {};

TEST_P(SoundPackage, IsFilledIn)
{
    testing::TempDir work;
    testing::write_binary_file(work.path() / std::filesystem::path(u8"模板.docx"), GetParam().template_bytes());
    testing::write_binary_file(work.path() / std::filesystem::path(u8"名单.xlsx"), GetParam().table_bytes());
    testing::TempDir scratch;

    const auto outcome = testing::run_process(
        BATCH_RUN_EXE, {"--log", scratch.file("run.log"), work.file(kTemplate), work.file(kTable)}, scratch);

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    std::vector<std::string> files{kTemplate, kTable, kOutput};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(work.listing(), files);
    const auto output = testing::read_binary_file(work.path() / std::filesystem::path(u8"模板-李四.docx"));
    // The value has to stand right behind the fixed text, which proves that the key was replaced
    // where it stood.
    EXPECT_NE(testing::body_xml_of(output).find("甲方：李四"), std::string::npos);
    // Just the case with this name holds entries for the check below. The choice goes by the start
    // of the name, so renaming the case would skip the check.
    if (!std::string_view(GetParam().name).starts_with("zipped_on_a_mac")) {
        return;
    }
    // Entries no reader reads go into the output as they were.
    const auto template_entries = testing::read_zip(GetParam().template_bytes());
    const auto output_entries = testing::read_zip(output);
    for (const auto& [name, content] : template_entries) {
        if (name.starts_with("__MACOSX/") || name == ".DS_Store") {
            // Fatal, because at() on the next line throws for a missing name.
            ASSERT_TRUE(output_entries.contains(name)) << name;
            EXPECT_EQ(output_entries.at(name), content) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundPackage,
    ::testing::Values(
        SoundInput{"local_headers_padded_as_word_for_the_web_writes",
                   [] {
                       // The directory gets no such field, so its lengths do not tell where the
                       // data starts. The position has to be worked out from the name and extra
                       // lengths in the local header itself.
                       return with_every_raw_entry(template_parts(),
                                                   [](RawEntry& entry) { entry.local.extra = microsoft_padding(17); });
                   },
                   [] {
                       return with_every_raw_entry(table_parts(),
                                                   [](RawEntry& entry) { entry.local.extra = microsoft_padding(3); });
                   }},
        SoundInput{
            "local_headers_with_other_time_stamps",
            [] {
                return with_every_raw_entry(template_parts(), [](RawEntry& entry) {
                    // Time stamps may differ between the two records of an entry, unlike the name,
                    // the method and the CRC-32, for which the bad cases expect a refusal.
                    entry.local.time = 0x6C21;
                    entry.local.date = 0x5A8F;
                });
            },
            [] { return with_every_raw_entry(table_parts(), [](RawEntry& entry) { entry.local.date = 0x4E21; }); }},
        SoundInput{"local_headers_with_other_versions",
                   [] {
                       // The version needed is another field in which the local header may
                       // disagree with the directory; the template and the table use different
                       // values.
                       return with_every_raw_entry(template_parts(),
                                                   [](RawEntry& entry) { entry.local.version_needed = 10; });
                   },
                   [] {
                       return with_every_raw_entry(table_parts(),
                                                   [](RawEntry& entry) { entry.local.version_needed = 45; });
                   }},
        SoundInput{"sizes_in_data_descriptors",
                   [] {
                       // With a data descriptor the CRC-32 and the sizes follow the data instead
                       // of standing in the local header, so they have to be taken from the
                       // central directory, and the local header's lack of them must not count as
                       // a mismatch.
                       return with_every_raw_entry(template_parts(),
                                                   [](RawEntry& entry) { entry.local.data_descriptor = true; });
                   },
                   [] {
                       return with_every_raw_entry(table_parts(),
                                                   [](RawEntry& entry) { entry.local.data_descriptor = true; });
                   }},
        SoundInput{"zipped_on_a_mac_with_entries_no_relationship_reaches",
                   [] {
                       PackageParts parts = template_parts();
                       // AppleDouble files: binary, whatever their names end in.
                       const std::string apple_double = std::string("\0\x05\x16\x07\0\x02\0\0", 8) + "Mac OS X";
                       // The names end in .xml and .rels like those of real parts, but the content
                       // is binary. Choosing what to parse by the ending would fail here;
                       // following relationships does not lead to these entries.
                       parts.emplace_back("__MACOSX/._[Content_Types].xml", apple_double);
                       parts.emplace_back("__MACOSX/word/._document.xml", apple_double);
                       parts.emplace_back("__MACOSX/_rels/._.rels", apple_double);
                       // The length is passed because the bytes start with zeros, at which a plain
                       // literal would end, and the literal is split so that the B does not join
                       // the hexadecimal escape.
                       parts.emplace_back(".DS_Store",
                                          std::string("\0\0\0\x01"
                                                      "Bud1",
                                                      8));
                       return testing::make_zip(parts);
                   },
                   good_table},
        SoundInput{"table_in_utf16", good_template,
                   [] {
                       PackageParts parts = table_parts();
                       // The byte order alternates from part to part, so both orders occur in one
                       // package and each part has to be read by its own byte order mark.
                       bool little_endian = true;
                       for (auto& [name, content] : parts) {
                           // Looked for before the conversion, since afterwards each of these
                           // characters takes two bytes. The 16 in the replacement is the length
                           // of the text searched for. A part without it is converted all the
                           // same.
                           const auto declared = content.find("encoding=\"UTF-8\"");
                           if (declared != std::string::npos) {
                               content.replace(declared, 16, "encoding=\"UTF-16\"");
                           }
                           content = testing::utf16_with_bom(content, little_endian);
                           little_endian = !little_endian;
                       }
                       return testing::make_zip(parts);
                   }},
        SoundInput{"entry_names_with_backslashes", [] { return testing::make_zip(with_backslashes(template_parts())); },
                   [] { return testing::make_zip(with_backslashes(table_parts())); }},
        SoundInput{"workbook_kept_elsewhere", good_template,
                   [] {
                       PackageParts parts;
                       // Each pair is copied, so both its name and its content can be changed
                       // before they are added.
                       for (auto [name, content] : table_parts()) {
                           if (name == "_rels/.rels") {
                               // The package relationships lead to the workbook, so pointing them
                               // at another name makes the run find it by following them and not
                               // by its usual place.
                               content.replace(content.find("xl/workbook.xml"), 15, "book/main.xml");
                           } else if (name == "xl/workbook.xml") {
                               name = "book/main.xml";
                           } else if (name == "xl/_rels/workbook.xml.rels") {
                               name = "book/_rels/main.xml.rels";
                               // A relative target is resolved against the folder of the part it
                               // belongs to. From book/main.xml, worksheets/ would mean
                               // book/worksheets/, where nothing lies, so the sheet and the shared
                               // strings get absolute targets.
                               content.replace(content.find("worksheets/"), 11, "/xl/worksheets/");
                               content.replace(content.find("sharedStrings.xml"), 17, "/xl/sharedStrings.xml");
                           }
                           parts.emplace_back(name, content);
                       }
                       return testing::make_zip(parts);
                   }},
        SoundInput{"table_that_is_macro_enabled", good_template,
                   [] {
                       PackageParts parts = table_parts();
                       std::string& types = testing::part_named(parts, "[Content_Types].xml");
                       const std::string plain =
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
                       // A macro-enabled workbook is accepted as the table, while a macro-enabled
                       // document is refused as the template.
                       types.replace(types.find(plain), plain.size(),
                                     "application/vnd.ms-excel.sheet.macroEnabled.main+xml");
                       return testing::make_zip(parts);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane
