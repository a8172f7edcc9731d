// The yardstick the batch run is measured against: the least a program can do to fill the
// template byte by byte. For each record it reads the template, inflates word/document.xml,
// replaces each key's bytes by its value's bytes, deflates the result (zlib, level 6), copies
// every other entry's compressed bytes unchanged and writes the package. It knows nothing of
// runs, cells or formatting, and checks nothing a real program must: a yardstick, not a tool.
// The table is read with the program's own reader, so both sides pay the same for it.
//
//   byte_replacer TEMPLATE.docx TABLE.xlsx
//
// Outputs go where the batch run puts them: FOLDER/STEM-NAME.docx.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "merge/excel_data.h"
#include "support/docx_fixture.h"

namespace {

using quorvane::testing::escape_xml;

// Low byte first, as zip stores its numbers: the bytes 34 12 (hex) give 0x1234. The casts keep a
// byte above 0x7F from turning negative and setting the upper bits. Both bytes must exist.
std::uint32_t get16(const std::string& bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

std::uint32_t get32(const std::string& bytes, std::size_t at)
{
    return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

// Writes the low 16 bits, low byte first, and drops the rest, so 0x0800 becomes the bytes 00 08.
void put16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// One file of the package as the central directory describes it. `crc` and `size` belong to the
// uncompressed bytes, `compressed_size` to `data`; whoever changes `data` must renew all three,
// since write_zip copies them as they are.
struct Entry {
    std::string name;
    std::uint32_t method, time, date, crc, compressed_size, size;
    std::string data;  // compressed
};

// Finds the end record, follows it to the central directory and takes each entry's fields from
// there. The directory is the reliable source: a local header may hold zero sizes when they were
// written after the data.
std::vector<Entry> read_entries(const std::string& zip)
{
    // The end record is 22 bytes long when no archive comment follows it. Each step back allows
    // for one more byte of comment: with a comment of 5 bytes it is found at size - 27.
    std::size_t end = zip.size() - 22;
    while (get32(zip, end) != 0x06054b50) {
        if (end == 0) {
            throw std::runtime_error("not a zip file");
        }
        --end;
    }
    const std::uint32_t count = get16(zip, end + 10);
    std::size_t at = get32(zip, end + 16);
    std::vector<Entry> entries;
    for (std::uint32_t index = 0; index < count; ++index) {
        Entry entry;
        entry.method = get16(zip, at + 10);
        entry.time = get16(zip, at + 12);
        entry.date = get16(zip, at + 14);
        entry.crc = get32(zip, at + 16);
        entry.compressed_size = get32(zip, at + 20);
        entry.size = get32(zip, at + 24);
        const std::uint32_t name_length = get16(zip, at + 28);
        const std::uint32_t extra_length = get16(zip, at + 30);
        const std::uint32_t comment_length = get16(zip, at + 32);
        const std::uint32_t local = get32(zip, at + 42);
        entry.name = zip.substr(at + 46, name_length);
        // The name and extra lengths are read again from the local header, because its extra field
        // may differ in length from the directory's. With the 17-byte name "word/document.xml", no
        // extra field and `local` 0, the data starts at 47.
        const std::size_t data = local + 30 + get16(zip, local + 26) + get16(zip, local + 28);
        entry.data = zip.substr(data, entry.compressed_size);
        entries.push_back(std::move(entry));
        // Directory records have no fixed length: 46 bytes, then name, extra field and comment.
        at += 46 + name_length + extra_length + comment_length;
    }
    return entries;
}

// Expects a deflate entry. The output is sized from the directory, so a single inflate call has to
// reach the end of the stream; data that is cut short or larger than `size` does not, and throws.
std::string inflate_raw(const Entry& entry)
{
    std::string out(entry.size, '\0');
    z_stream stream{};
    // Negative window bits mean raw deflate, without zlib's header and checksum, which is how zip
    // stores it.
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.data.data()));
    stream.avail_in = static_cast<uInt>(entry.data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    // Released before the status is looked at, so the throw below leaks nothing.
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("cannot inflate " + entry.name);
    }
    return out;
}

std::string deflate_raw(const std::string& text)
{
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it is asked after deflateInit2. With that
    // much room one deflate call finishes the whole text.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Every occurrence of `key`, scanning from the left, in one pass that copies the text once.
void replace_all(std::string& text, const std::string& key, const std::string& value)
{
    std::size_t found = text.find(key);
    // An empty key is found at every position and would never move the loop below forward.
    if (key.empty() || found == std::string::npos) {
        return;
    }
    std::string replaced;
    replaced.reserve(text.size() + value.size());
    std::size_t copied = 0;
    // The search goes on in the original text behind the key, so an inserted value is not searched
    // for the same key again. Key "ab" and value "abab" turn "xaby" into "xababy": "x" and the
    // value are appended, `copied` becomes 3, and the tail adds "y".
    for (; found != std::string::npos; found = text.find(key, copied)) {
        replaced.append(text, copied, found - copied).append(value);
        copied = found + key.size();
    }
    replaced.append(text, copied);
    text.swap(replaced);
}

// Builds the local headers with their data in `out` and the central directory beside it, then
// joins them and adds the end record. Extra fields and comments are not carried over, so their
// lengths are written as 0.
std::string write_zip(const std::vector<Entry>& entries)
{
    std::string out;
    std::string directory;
    for (const Entry& entry : entries) {
        // Taken before the header is appended: the directory must point at the start of the local
        // header.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // The two headers share most fields in the same order. The local one comes to 30 bytes and
        // the central one, with its additions, to 46, the sizes read_entries counts with.
        for (std::string* header : {&out, &directory}) {
            const bool central = header == &directory;
            put32(*header, central ? 0x02014b50 : 0x04034b50);
            if (central) {
                put16(*header, 20);
            }
            put16(*header, 20);
            // Marks the names as UTF-8. The bit for sizes stored after the data stays clear, as
            // the sizes are in the header here.
            put16(*header, 0x0800);
            put16(*header, entry.method);
            put16(*header, entry.time);
            put16(*header, entry.date);
            put32(*header, entry.crc);
            put32(*header, entry.compressed_size);
            put32(*header, entry.size);
            put16(*header, static_cast<std::uint32_t>(entry.name.size()));
            put16(*header, 0);
            if (central) {
                put16(*header, 0);
                put16(*header, 0);
                put16(*header, 0);
                put32(*header, 0);
                put32(*header, offset);
            }
            header->append(entry.name);
        }
        out.append(entry.data);
    }
    // Taken before the directory is appended, when the end of `out` is still where it will start.
    const auto directory_offset = static_cast<std::uint32_t>(out.size());
    out.append(directory);
    put32(out, 0x06054b50);
    put32(out, 0);
    // Written twice: the entries on this disk and the entries in all, the same in a single-file
    // archive.
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directory_offset);
    put16(out, 0);
    return out;
}

std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(path + ": cannot be read");
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Returns 2 for wrong usage and 1 for a failure. The first failure ends the run, and outputs
// already written stay.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: byte_replacer TEMPLATE.docx TABLE.xlsx\n", stderr);
        return 2;
    }
    try {
        const std::string word_path = argv[1];
        const auto records = quorvane::getExcelData(argv[2], "替换信息");
        const auto slash = word_path.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : word_path.substr(0, slash + 1);
        const std::string file = word_path.substr(folder.size());
        // Cut at the first dot, not the last: "forms/a.v2.docx" gives the folder "forms/" and the
        // stem "a".
        const std::string stem = file.substr(0, file.find('.'));
        for (const auto& record : records) {
            // Read afresh for each record, as the yardstick demands; the entries are also changed
            // in place below, so the next record needs unfilled ones.
            std::vector<Entry> entries = read_entries(read_whole(word_path));
            for (Entry& entry : entries) {
                if (entry.name != "word/document.xml") {
                    continue;
                }
                std::string xml = inflate_raw(entry);
                for (std::size_t index = 0; index < record.size(); ++index) {
                    // Both sides are escaped because the search runs over raw XML. Keys are
                    // applied one after another to the same text, so a later key is also replaced
                    // inside a value put in earlier.
                    replace_all(xml, escape_xml(record.key(index)), escape_xml(record.value(index)));
                }
                entry.data = deflate_raw(xml);
                entry.method = 8;
                // The checksum is that of the uncompressed text, not of the deflated data.
                entry.crc = static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(xml.data()), static_cast<uInt>(xml.size())));
                entry.size = static_cast<std::uint32_t>(xml.size());
                entry.compressed_size = static_cast<std::uint32_t>(entry.data.size());
            }
            const std::string zip = write_zip(entries);
            // Every record needs the column "oo名称oo". Two records of the same name write the same
            // file, and the later one stays.
            const std::string name(*record.find("oo名称oo"));
            std::FILE* out = std::fopen((folder + stem + "-" + name + ".docx").c_str(), "wb");
            // The order counts: nothing is written to a file that did not open, and fclose is
            // checked because buffered bytes may fail to reach the disk only then.
            if (out == nullptr || std::fwrite(zip.data(), 1, zip.size(), out) != zip.size() || std::fclose(out) != 0) {
                throw std::runtime_error("cannot write the output of " + name);
            }
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "byte_replacer: %s\n", failure.what());
        return 1;
    }
    return 0;
}
