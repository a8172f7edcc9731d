// The one-buffer zip writer: entries deflated here and entries copied as stored read back
// unchanged, every entry states the same fixed time, and what a zip cannot hold is refused.
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdint>
#include <string>

#include "formats/errors.h"
#include "formats/package/zip_writer.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

// Little-endian: bytes 50 4B give 0x4B50. The casts keep a byte of 0x80 or more from being
// sign-extended where char is signed. Nothing checks the range, so the caller must keep both bytes
// inside the string.
std::uint32_t get16(const std::string& bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

std::uint32_t get32(const std::string& bytes, std::size_t at)
{
    return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

// An entry of `package` as stored, read with libzip: what a copy needs.
struct Stored {
    std::string name;
    std::uint16_t method;
    std::uint32_t crc32;
    std::uint64_t size;
    std::string compressed;
};

Stored stored_entry(const std::string& package, const char* name)
{
    zip_error_t error;
    // The 0 tells libzip not to free the buffer, which it reads in place, so package must outlive
    // the archive.
    zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(archive, nullptr);
    zip_stat_t stat;
    EXPECT_EQ(zip_stat(archive, name, 0, &stat), 0);
    // compressed is sized to the stored length beforehand because zip_fread below writes straight
    // into it.
    Stored stored{name, static_cast<std::uint16_t>(stat.comp_method), stat.crc, stat.size,
                  std::string(stat.comp_size, '\0')};
    // ZIP_FL_COMPRESSED hands over the bytes as stored, without inflating them, which is the form
    // add_copied takes.
    zip_file_t* file = zip_fopen(archive, name, ZIP_FL_COMPRESSED);
    EXPECT_EQ(zip_fread(file, stored.compressed.data(), stat.comp_size), static_cast<zip_int64_t>(stat.comp_size));
    zip_fclose(file);
    // Closes the archive without writing anything and releases the source with it.
    zip_discard(archive);
    return stored;
}

const std::string kXml = [] {
    std::string xml = "<?xml version=\"1.0\"?><w:document>";
    for (int paragraph = 0; paragraph < 500; ++paragraph) {
        xml += "<w:p><w:r><w:t>第" + std::to_string(paragraph) + "段 oo名称oo</w:t></w:r></w:p>";
    }
    return xml + "</w:document>";
}();

TEST(ZipWriter, DeflatedCopiedAndFolderEntriesReadBackInOrder)
{
    ZipWriter source("source.docx");
    source.add_deflated("word/document.xml", kXml, 6);
    // Empty content is still written with method 8, as the loop below expects for both names, so
    // its stored bytes are a deflate stream of nothing.
    source.add_deflated("empty.xml", "", 1);
    const std::string source_package = source.finish();

    ZipWriter writer("out.docx");
    writer.add_folder("word/");
    for (const char* name : {"word/document.xml", "empty.xml"}) {
        const Stored stored = stored_entry(source_package, name);
        EXPECT_EQ(stored.method, 8);
        writer.add_copied({stored.name, stored.method, stored.crc32, stored.size, stored.compressed});
    }
    // Method 0 means the bytes are the content itself, so the stated size 5 equals their length.
    // The CRC-32 is handed in with them.
    writer.add_copied({"stored/名称.txt", 0, 0x3610A686, 5, "hello"});
    writer.add_deflated("main.xml", kXml, 1);
    const std::string package = writer.finish();

    EXPECT_EQ(testing::zip_entry_names(package),
              (std::vector<std::string>{"word/", "word/document.xml", "empty.xml", "stored/名称.txt", "main.xml"}));
    const auto parts = testing::read_zip(package);
    EXPECT_EQ(parts.at("word/document.xml"), kXml);
    EXPECT_EQ(parts.at("empty.xml"), "");
    EXPECT_EQ(parts.at("stored/名称.txt"), "hello");
    EXPECT_EQ(parts.at("main.xml"), kXml);
    // Copied bytes are the source's bytes: nothing was inflated or deflated again.
    EXPECT_EQ(stored_entry(package, "word/document.xml").compressed,
              stored_entry(source_package, "word/document.xml").compressed);
}

TEST(ZipWriter, EveryEntryStatesTheSameFixedTimeAndAUtf8NameFlagWhereNeeded)
{
    ZipWriter writer("out.docx");
    writer.add_deflated("a.xml", kXml, 6);
    writer.add_deflated("名称.xml", "x", 6);
    writer.add_folder("b/");
    const std::string package = writer.finish();

    // An end record without a comment is 22 bytes long and closes the package. The number of
    // entries stands 10 bytes into it and the directory's offset 16 bytes into it.
    const std::size_t end = package.size() - 22;
    ASSERT_EQ(get32(package, end), 0x06054b50u);
    ASSERT_EQ(get16(package, end + 10), 3u);
    std::size_t central = get32(package, end + 16);
    for (int entry = 0; entry < 3; ++entry) {
        ASSERT_EQ(get32(package, central), 0x02014b50u);
        const std::size_t local = get32(package, central + 42);
        const std::uint32_t name_length = get16(package, central + 28);
        const std::string name = package.substr(central + 46, name_length);
        SCOPED_TRACE(name);
        // 1980-01-01 00:00 in both headers.
        EXPECT_EQ(get16(package, central + 12), 0u);
        // A zip date packs years since 1980 above bit 9, the month above bit 5 and the day below:
        // 0 << 9 | 1 << 5 | 1 is 0x21.
        EXPECT_EQ(get16(package, central + 14), 0x21u);
        EXPECT_EQ(get16(package, local + 10), 0u);
        EXPECT_EQ(get16(package, local + 12), 0x21u);
        // Bit 11 of the flags marks the name as UTF-8. It is expected for the one name with
        // characters outside ASCII and must be clear for the others.
        const bool utf8 = (get16(package, central + 8) & 0x800) != 0;
        EXPECT_EQ(utf8, name == "名称.xml");
        EXPECT_EQ(get16(package, local + 6), get16(package, central + 8));
        // The local header states what the central one does.
        EXPECT_EQ(package.substr(local + 14, 12), package.substr(central + 16, 12));
        // Steps over the fixed 46 bytes and the name. This reaches the next record because the
        // entries carry no extra field and no comment; if the writer began to add either, its
        // length would have to be added here.
        central += 46 + name_length;
    }
}

TEST(ZipWriter, RefusesWhatAZipWithoutZip64CannotHold)
{
    // A level of 13 and an empty name are refused as well, though neither is a matter of size.
    EXPECT_THROW(ZipWriter("out.docx").add_deflated("a.xml", "x", 13), Error);
    EXPECT_THROW(ZipWriter("out.docx").add_deflated("", "x", 6), Error);

    ZipWriter writer("out.docx");
    // The end record counts entries in 16 bits, so 65,535 is the largest number it can state.
    // Folders have no content, which keeps a package this full small.
    for (int entry = 0; entry < 65535; ++entry) {
        writer.add_folder(std::to_string(entry) + "/");
    }
    try {
        writer.add_folder("one-too-many/");
        FAIL() << "the 65,536th entry was accepted";
    } catch (const Error& failure) {
        // The message has to name both the package and the entry, so that a reader can tell which
        // one did not fit.
        EXPECT_NE(std::string(failure.what()).find("out.docx"), std::string::npos);
        EXPECT_NE(std::string(failure.what()).find("one-too-many/"), std::string::npos);
    }
    // The refused folder left no trace: the writer is still usable and finishes with the entries
    // it had taken.
    EXPECT_EQ(testing::zip_entry_names(writer.finish()).size(), 65535u);
}

}  // namespace
}  // namespace quorvane
