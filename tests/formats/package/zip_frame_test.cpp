// A frame filled with an entry's bytes is, byte for byte, the package the zip writer builds
// with those bytes in that entry, wherever the entry stands among the others.
#include "formats/package/zip_frame.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/errors.h"
#include "formats/package/zip_writer.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

// One entry as a zip writer is given it: a folder, or bytes as stored.
struct Entry {
    // Bytes go in already packed, so crc32 and size describe the unpacked content while compressed
    // holds what the zip stores. Method is 8 for deflated bytes and 0 for bytes kept as they are.
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t size = 0;
    std::string compressed;
};

// A name ending in '/' goes to add_folder with nothing but the name, so the other fields of a
// folder Entry have no effect on the package.
std::string package_of(const std::vector<Entry>& entries)
{
    ZipWriter writer("模板.docx");
    for (const Entry& entry : entries) {
        if (entry.name.ends_with('/')) {
            writer.add_folder(entry.name);
        } else {
            writer.add_copied({entry.name, entry.method, entry.crc32, entry.size, entry.compressed});
        }
    }
    return writer.finish();
}

// `content` as an entry stores it: deflated, or as it is.
Entry entry_of(std::string name, const std::string& content, bool deflate)
{
    // The CRC-32 and size are taken from the unpacked content in both cases; deflate changes just
    // the method and the stored bytes.
    return {std::move(name), static_cast<std::uint16_t>(deflate ? 8 : 0),
            static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()))),
            content.size(), deflate ? deflated(content, 6) : content};
}

const std::string kXml = "<w:document><w:body><w:p><w:r><w:t>甲方 oo名称oo</w:t></w:r></w:p></w:body></w:document>";

TEST(ZipFrame, FilledIsThePackageTheWriterBuilds)
{
    const Entry main = entry_of("word/document.xml", kXml, true);
    const std::vector<Entry> others = {
        entry_of("[Content_Types].xml", "<Types>" + std::string(300, 'c') + "</Types>", true),
        {"word/", 0, 0, 0, ""},
        entry_of("word/图片/image1.png", std::string(5000, 'p'), false),
        entry_of("docProps/app.xml", "<Properties/>", true),
    };
    // With four other entries, at runs from 0 to 4 inclusive. At 0 each other entry's offset moves
    // with the filled bytes, and at 4 just the central directory moves.
    for (std::size_t at = 0; at <= others.size(); ++at) {
        std::vector<Entry> entries = others;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), main);
        // The open entry keeps its name and method 8 but has no bytes and a zero CRC-32 and size,
        // so filling must change the headers as well as insert the bytes.
        Entry open = main;
        open.crc32 = 0;
        open.size = 0;
        open.compressed.clear();
        std::vector<Entry> with_open_entry = others;
        with_open_entry.insert(with_open_entry.begin() + static_cast<std::ptrdiff_t>(at), open);

        const ZipFrame frame(package_of(with_open_entry), at, "模板.docx");
        const std::string filled = frame.with(main.method, main.crc32, main.size, main.compressed);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary packages.
        EXPECT_TRUE(filled == package_of(entries)) << "main part as entry " << at;
        EXPECT_EQ(testing::read_zip(filled).at("word/document.xml"), kXml);
        // Another copy from the same frame, with bytes of another length.
        entries[at] = entry_of("word/document.xml", kXml + "<!-- 乙 -->", false);
        // The frame was built with method 8 in this entry and now gets method 0, so the method
        // comes from the call too. The first filling must leave nothing behind in the frame.
        const std::string again = frame.with(0, entries[at].crc32, entries[at].size, entries[at].compressed);
        EXPECT_TRUE(again == package_of(entries)) << "main part as entry " << at;
        EXPECT_EQ(testing::read_zip(again).at("word/document.xml"), kXml + "<!-- 乙 -->");
    }
}

TEST(ZipFrame, RefusesAnEntryTheWriterRefuses)
{
    const ZipFrame frame(package_of({{"a.xml", 0, 0, 0, ""}, {"b/", 0, 0, 0, ""}}), 0, "out.docx");
    std::string writer_says;
    try {
        // 5 << 30 is 5,368,709,120, above the 4,294,967,295 a 32-bit size field holds. The
        // writer's own message is kept as the expected text, so its wording is not repeated here.
        ZipWriter("out.docx").add_copied({"a.xml", 8, 1, std::uint64_t(5) << 30, "x"});
    } catch (const PackageBuildError& failure) {
        writer_says = failure.what();
    }
    // Had the writer taken the entry, there would be no message to compare with, so the test stops
    // here.
    ASSERT_FALSE(writer_says.empty());
    try {
        frame.with(8, 1, std::uint64_t(5) << 30, "x");
        FAIL() << "an entry of 5 GiB was taken";
    } catch (const PackageBuildError& failure) {
        EXPECT_EQ(failure.what(), writer_says);
    }
}

TEST(ZipFrame, TakesOnlyThePackagesOfTheWriter)
{
    EXPECT_THROW(ZipFrame("not a zip", 0, "out.docx"), std::invalid_argument);
    // A package of one entry has 0 as its single valid index, so 1 is refused although the package
    // itself came from the writer.
    EXPECT_THROW(ZipFrame(package_of({{"a.xml", 0, 0, 0, ""}}), 1, "out.docx"), std::invalid_argument);
}

}  // namespace
}  // namespace quorvane
