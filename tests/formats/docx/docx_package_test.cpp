// Reading and saving .docx packages: every part but the document kept byte for byte, failures
// typed and naming the file, saves all or nothing, and no crash on damaged input.
#include <gtest/gtest.h>

#include <ostream>

#include <pugixml.hpp>

#include <algorithm>
#include <functional>

#include "formats/docx/document.h"
#include "formats/errors.h"
#include "support/docx_fixture.h"
#include "support/package_check.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::make_docx;
using testing::paragraph_xml;
using testing::read_zip;
using testing::run_xml;
using testing::zip_entry_names;

// Exercises opening and saving through DocxDocument: from_bytes or open reads a package, runs are
// edited, to_bytes or save writes it, and the result is read back as a zip and as a document.
// template_bytes is the shared input, with extra_parts as parts that must come back unchanged.
// Other cases hand in broken packages and check the error's type and message. The last test
// damages one byte at a time and uses stored_entries, a small zip directory reader of its own, to
// tell which part was hit.
const testing::PackageParts extra_parts = {
    {"word/header1.xml",
     R"(<?xml version="1.0" encoding="UTF-8"?>)"
     "\n"
     R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
     R"(<w:p><w:r><w:t>oo名称oo in a header</w:t></w:r></w:p></w:hdr>)"},
    {"word/media/image1.bin", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 12)},
    {"docProps/custom.xml", "<Properties>  spaced   out  </Properties>\r\n"},
};

std::string template_bytes()
{
    return make_docx(paragraph_xml(run_xml("这里是姓名：oo名称oo", "<w:b/>")) +
                         R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)",
                     extra_parts);
}

TEST(DocxSave, EveryPartButTheDocumentIsKeptByteForByte)
{
    const auto input = template_bytes();
    auto document = DocxDocument::from_bytes(input, "template.docx");
    document.body_paragraphs().at(0).runs().at(0).replace_all("oo名称oo", "李四");
    const auto output = document.to_bytes();

    EXPECT_EQ(zip_entry_names(output), zip_entry_names(input));
    const auto before = read_zip(input);
    const auto after = read_zip(output);
    for (const auto& [name, content] : before) {
        if (name != "word/document.xml") {
            EXPECT_EQ(after.at(name), content) << name;
        }
    }
    const std::string& xml = after.at("word/document.xml");
    pugi::xml_document parsed;
    EXPECT_TRUE(parsed.load_buffer(xml.data(), xml.size()));
    EXPECT_TRUE(xml.starts_with(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"));
    EXPECT_NE(xml.find(R"(mc:Ignorable="w14")"), std::string::npos);
    EXPECT_NE(xml.find(R"(<w:rPr><w:b/></w:rPr><w:t xml:space="preserve">这里是姓名：李四</w:t>)"), std::string::npos);
    EXPECT_EQ(DocxDocument::from_bytes(output, "out.docx").body_paragraphs().at(0).text(), "这里是姓名：李四");
}

TEST(DocxSave, UntouchedDocumentIsWrittenBackUnchanged)
{
    // Holds things a rewriting serializer could lose: spaces at the edges, an entity, a comment
    // and an empty paragraph. With no edit made, the main part must come back byte for byte.
    const std::string body =
        paragraph_xml(run_xml(" a&amp;b ") + "<w:r><w:tab/><w:t>x</w:t></w:r>") + "<!-- note --><w:p/>";
    const auto input = make_docx(body);
    const auto output = DocxDocument::from_bytes(input, "same.docx").to_bytes();
    EXPECT_EQ(read_zip(output).at("word/document.xml"), read_zip(input).at("word/document.xml"));
}

TEST(DocxSave, MainPartKeepsItsEncoding)
{
    const std::string document_xml = testing::docx_document_xml(paragraph_xml(run_xml("k")));
    // Cuts off the fixture's own XML declaration and puts one naming UTF-16 in its place, since
    // the declared encoding must agree with the bytes built below.
    const std::string utf8 = R"(<?xml version="1.0" encoding="UTF-16" standalone="yes"?>)" +
        document_xml.substr(document_xml.find("?>") + 2);
    std::string utf16 = "\xff\xfe";
    // A zero byte after each character makes UTF-16 little endian, matching the byte order mark ff
    // fe: k, 6b, becomes 6b 00. This holds for ASCII alone, so the non-ASCII text is set later
    // through the document.
    for (const char c : utf8) {
        utf16 += c;
        utf16 += '\0';
    }
    auto parts = testing::docx_parts("");
    // docx_parts lists the content types first, the package relationships second and the main part
    // third; the tests here rely on those positions.
    parts[2].second = utf16;
    auto document = DocxDocument::from_bytes(testing::make_zip(parts), "utf16.docx");
    document.body_paragraphs().at(0).runs().at(0).set_text("李四");
    const auto output = document.to_bytes();
    EXPECT_TRUE(read_zip(output).at("word/document.xml").starts_with("\xff\xfe<\0?\0x\0"));
    EXPECT_EQ(DocxDocument::from_bytes(output, "out.docx").body_paragraphs().at(0).text(), "李四");
}

TEST(DocxSave, SavedPackagesAreStructurallyValid)
{
    // Leaves out extra_parts[1], the .bin part, because an empty problem list is expected here;
    // the corruption test keeps it and compares with a baseline instead.
    auto document = DocxDocument::from_bytes(
        make_docx(paragraph_xml(run_xml("oo名称oo")), {extra_parts[0], extra_parts[2]}), "template.docx");
    document.body_paragraphs().at(0).runs().at(0).set_text("李四");
    EXPECT_EQ(testing::package_problems(document.to_bytes()), std::vector<std::string>{});
}

TEST(DocxSave, MainPartFoundThroughThePackageRelationships)
{
    auto parts = testing::docx_parts(paragraph_xml(run_xml("main")));
    parts[1].second =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/word/main.xml"/>)"
        R"(</Relationships>)";
    parts[2].first = "word/main.xml";
    // The content type override has to follow the renamed part, or it would still point at the old
    // name. If that name were absent, find would give npos and replace would throw.
    const auto at = parts[0].second.find("/word/document.xml");
    parts[0].second.replace(at, std::string_view("/word/document.xml").size(), "/word/main.xml");
    const auto document = DocxDocument::from_bytes(testing::make_zip(parts), "moved.docx");
    EXPECT_EQ(document.body_paragraphs().at(0).text(), "main");
}

TEST(DocxSave, SaveWritesTheFileAndLeavesNoTemporary)
{
    testing::TempDir folder;
    const auto path = folder.file("输出 1.docx");
    // The u8 literal makes the path from UTF-8 whatever the platform's narrow encoding is. The
    // file exists beforehand, so save has to replace it.
    testing::write_binary_file(folder.path() / std::filesystem::path(u8"输出 1.docx"), "old content");
    auto document = DocxDocument::from_bytes(template_bytes(), "template.docx");
    document.save(path);
    // One name in the folder means that neither a temporary file nor a second, misencoded name was
    // left.
    EXPECT_EQ(folder.listing(), std::vector<std::string>{"输出 1.docx"});
    EXPECT_EQ(DocxDocument::open(path).body_paragraphs().at(0).text(), "这里是姓名：oo名称oo");
}

TEST(DocxSave, SaveIntoMissingFolderThrowsAndLeavesNothing)
{
    testing::TempDir folder;
    const auto document = DocxDocument::create_blank();
    try {
        document.save(folder.file("missing/out.docx"));
        FAIL() << "no exception";
    } catch (const FileAccessError& error) {
        EXPECT_NE(std::string(error.what()).find("out.docx"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(folder.listing().empty());
}

struct BrokenInput {
    const char* name;
    std::function<std::string()> bytes;
    // A type can't be stored as a value, so the expected class is kept as a predicate made by
    // is_a.
    std::function<bool(const Error&)> has_expected_type;
    const char* named_part;
};

void PrintTo(const BrokenInput& input, std::ostream* out)
{
    *out << input.name;
}

template <typename ErrorType> std::function<bool(const Error&)> is_a()
{
    return [](const Error& error) { return dynamic_cast<const ErrorType*>(&error) != nullptr; };
}

testing::PackageParts without(testing::PackageParts parts, std::size_t index)
{
    // index must be below the number of parts. Given the order of docx_parts, 1 removes the
    // package relationships and 2 the main part.
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(index));
    return parts;
}

testing::PackageParts with_document(const std::string& document_xml)
{
    auto parts = testing::docx_parts("");
    parts[2].second = document_xml;
    return parts;
}

class DocxOpenFailure : public ::testing::TestWithParam<BrokenInput> {};

TEST_P(DocxOpenFailure, IsTypedAndNamesFileAndPart)
{
    try {
        DocxDocument::from_bytes(GetParam().bytes(), "D:/docs/broken.docx");
        FAIL() << "no exception";
    } catch (const Error& error) {
        const std::string message = error.what();
        EXPECT_TRUE(GetParam().has_expected_type(error)) << message;
        EXPECT_TRUE(message.starts_with("D:/docs/broken.docx: ")) << message;
        EXPECT_NE(message.find(GetParam().named_part), std::string::npos) << message;
    }
}

// Bytes that are no zip at all must give NotAPackageError; a readable zip with a missing,
// malformed or unsuitable part must give DamagedPackageError. The last two documents are well
// formed, so they are refused for their content: one has no body, the other has another root
// element.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocxOpenFailure,
    ::testing::Values(BrokenInput{"not_a_zip", [] { return std::string("This is plain text, not a package at all."); },
                                  is_a<NotAPackageError>(), "not a .docx package"},
                      BrokenInput{"empty_file", [] { return std::string(); }, is_a<NotAPackageError>(), "empty"},
                      BrokenInput{"no_document_part",
                                  [] { return testing::make_zip(without(testing::docx_parts(""), 2)); },
                                  is_a<DamagedPackageError>(), "part word/document.xml: the part is missing"},
                      BrokenInput{"no_package_relationships",
                                  [] { return testing::make_zip(without(testing::docx_parts(""), 1)); },
                                  is_a<DamagedPackageError>(), "part _rels/.rels: the part is missing"},
                      BrokenInput{"malformed_document",
                                  [] { return testing::make_zip(with_document("<w:document><w:body><w:p></w:body>")); },
                                  is_a<DamagedPackageError>(), "part word/document.xml: not well-formed XML"},
                      BrokenInput{"document_without_body",
                                  [] { return testing::make_zip(with_document(R"(<w:document xmlns:w="x"/>)")); },
                                  is_a<DamagedPackageError>(), "word/document.xml"},
                      BrokenInput{"workbook_instead_of_document",
                                  [] { return testing::make_zip(with_document("<workbook><sheets/></workbook>")); },
                                  is_a<DamagedPackageError>(), "word/document.xml"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocxOpen, MissingFileIsFileNotFoundNamingIt)
{
    testing::TempDir folder;
    const auto path = folder.file("无此文件.docx");
    try {
        DocxDocument::open(path);
        FAIL() << "no exception";
    } catch (const FileNotFoundError& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
}

TEST(DocxOpen, EveryTruncationFailsCleanly)
{
    const auto bytes = template_bytes();
    // Starts at 0, the empty input, and goes up in steps of 3, which tries a third of the lengths;
    // each prefix cuts into the directory records at the end of the zip.
    for (std::size_t size = 0; size < bytes.size(); size += 3) {
        EXPECT_THROW(DocxDocument::from_bytes(bytes.substr(0, size), "cut.docx"), Error) << size;
    }
}

std::uint32_t little_endian(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int index = size - 1; index >= 0; --index) {
        // Goes from the highest byte down: bytes 34 12 give 0x12, then 0x1234. The cast keeps a
        // byte such as ff from being sign-extended over the bits already read.
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(index)]);
    }
    return value;
}

// Where each entry's local header and stored data lie in a package without zip64 records or
// comment, by the central directory.
struct StoredEntry {
    std::string name;
    std::size_t header_begin;
    std::size_t data_begin;
    std::size_t data_end;
};

std::vector<StoredEntry> stored_entries(const std::string& zip)
{
    // With no comment the end record is exactly 22 bytes long, so it starts 22 bytes before the
    // end. Its offset 16 holds the start of the central directory and offset 10 the number of
    // entries.
    const std::size_t end_record = zip.size() - 22;
    std::size_t record = little_endian(zip, end_record + 16, 4);
    std::vector<StoredEntry> entries;
    for (std::uint32_t count = little_endian(zip, end_record + 10, 2); count > 0; --count) {
        const std::size_t name_size = little_endian(zip, record + 28, 2);
        const std::size_t header = little_endian(zip, record + 42, 4);
        // The local header has 30 fixed bytes, then the name and an extra field whose length may
        // differ from the directory's, so both lengths are read here. The name [Content_Types].xml
        // has 19 bytes: with no extra field, its data starts 49 bytes after the start of the
        // header.
        const std::size_t data = header + 30 + little_endian(zip, header + 26, 2) + little_endian(zip, header + 28, 2);
        entries.push_back(
            {zip.substr(record + 46, name_size), header, data, data + little_endian(zip, record + 20, 4)});
        // A directory record is 46 fixed bytes plus name, extra field and comment.
        record += 46 + name_size + little_endian(zip, record + 30, 2) + little_endian(zip, record + 32, 2);
    }
    return entries;
}

// Every damaged byte either ends the opening with a typed failure naming the file (naming the
// part, too, when the byte lies in a part's stored data) or, where it lies in bookkeeping no
// reader relies on, gives a document whose saved copy is a sound package with the value in.
TEST(DocxOpen, CorruptedBytesNeverCrash)
{
    const auto bytes = template_bytes();
    const auto entries = stored_entries(bytes);
    ASSERT_EQ(entries.size(), 8u);
    // The fixture's extra parts have no content types; damage must add no other problem.
    const auto sound_problems = testing::package_problems(DocxDocument::from_bytes(bytes, "t.docx").to_bytes());
    std::size_t opened = 0;
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        std::string damaged = bytes;
        // XOR with a non-zero value changes the byte whatever it was; 0x50 becomes 0x0a.
        damaged[offset] = static_cast<char>(damaged[offset] ^ 0x5a);
        // Readers take an entry's version, flags and time stamp from the central directory,
        // and the last byte of deflated data may hold only padding bits: damage there may pass
        // unnoticed.
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const StoredEntry& entry) {
            return offset >= entry.header_begin && offset < entry.data_end;
        });
        // Both ends are included. It dereferences entry, so it must not be called when entry is
        // end().
        const auto in_header = [&](std::size_t first, std::size_t last) {
            return offset >= entry->header_begin + first && offset <= entry->header_begin + last;
        };
        // The test for end() comes first, as the others read through entry. It holds for offsets
        // in the central directory and the end record.
        const bool may_pass =
            entry == entries.end() || in_header(4, 7) || in_header(10, 13) || offset == entry->data_end - 1;
        try {
            auto document = DocxDocument::from_bytes(damaged, "damaged.docx");
            // The message is built only when may_pass is false, and then entry isn't end().
            EXPECT_TRUE(may_pass) << "damage in the entry of " << entry->name << " at " << offset;
            document.body_paragraphs().at(0).runs().at(0).replace_all("oo名称oo", "李四");
            const auto output = document.to_bytes();
            EXPECT_EQ(testing::package_problems(output), sound_problems) << offset;
            EXPECT_NE(testing::body_xml_of(output).find("这里是姓名：李四"), std::string::npos) << offset;
            ++opened;
        } catch (const DamagedPackageError& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with("damaged.docx: ")) << message;
            // Damage in a local header need not be tied to a part; damage in stored data must be
            // put down to its part.
            if (entry != entries.end() && offset >= entry->data_begin) {
                EXPECT_TRUE(message.starts_with("damaged.docx: part " + entry->name + ": ")) << message;
            }
        } catch (const NotAPackageError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("damaged.docx: not a .docx package (")) << error.what();
        }
    }
    // Puts a bound on how much damage may pass, so a reader that ignored it would fail here.
    EXPECT_LT(opened, bytes.size() / 4);
}

}  // namespace
}  // namespace quorvane
