/*
 * Writes .docx packages around a main part. The constructor of DocxPackageWriter loads the other
 * parts into memory, after which write and frame need neither the DocxParts nor its archive. Both
 * go through write_with, which adds the parts in package order, and differ in what they put in the
 * main part's place: deflated text, or an empty entry to be filled later. write_docx_package does
 * load and write in one go for a single save, with main_part_text supplying the printed tree.
 */
#include "formats/docx/package_writer.h"

#include <algorithm>
#include <stdexcept>

#include "formats/errors.h"
#include "formats/package/zip_records.h"
#include "formats/package/zip_writer.h"
#include "texts/package_messages.h"

namespace quorvane::docx {
namespace {

// Only the main part is compressed anew on every save; batch runs save thousands of copies,
// so speed wins over the last few percent of size.
constexpr int kMainPartDeflateLevel = 1;
// Parts made in memory (a new document's) are written once: zlib's usual level.
constexpr int kFreshPartDeflateLevel = 6;
// Markup deflated anew once for a writer of many packages: thorough, and still a few
// milliseconds for the markup of a usual template.
constexpr int kStoredMarkupDeflateLevel = 9;
using zip::kDeflated;

// pugixml hands over its output in pieces, so each is appended; what the string held before stays
// in front. The string must outlive the writer.
class StringWriter : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, std::size_t size) override { out_.append(static_cast<const char*>(data), size); }

private:
    std::string& out_;
};

// The entry's compressed bytes as the archive stores them, with what a copy must state.
void read_stored(zip_t* archive, zip_uint64_t index, const std::string& document, std::uint16_t& method,
                 std::uint32_t& crc32, std::uint64_t& size, std::string& bytes)
{
    // Throws on every call, so the code after a failed check is not reached. libzip may have no
    // name to give, hence the "?".
    const auto fail = [&](const std::string& cause) {
        const char* name = zip_get_name(archive, index, 0);
        throw PackageBuildError(texts::package_not_built(document, name != nullptr ? name : "?", cause));
    };
    zip_stat_t stat;
    // libzip sets a bit in stat.valid for each field it filled in; a field without its bit must
    // not be used.
    constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & kNeeded) != kNeeded) {
        fail(zip_strerror(archive));
    }
    // Only method, CRC and size travel on with the bytes, so nothing in a copy would say that they
    // are encrypted.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
        fail(texts::zip_fault(texts::ZipFault::PartEncrypted));
    }
    // ZIP_FL_COMPRESSED yields the bytes without inflating them. The CRC and size from stat
    // describe the inflated content, which is what the copy's records need as well.
    zip_file_t* file = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
    if (file == nullptr) {
        fail(zip_strerror(archive));
    }
    bytes.resize(static_cast<std::size_t>(stat.comp_size));
    const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
    // Taken before zip_fclose, which frees the handle that holds the error. The count is checked
    // after closing, so the handle is released on failure too.
    const std::string cause = read < 0 ? zip_file_strerror(file) : texts::zip_fault(texts::ZipFault::PartEndsEarly);
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(bytes.size())) {
        fail(cause);
    }
    method = static_cast<std::uint16_t>(stat.comp_method);
    crc32 = stat.crc;
    size = stat.size;
}

// The comparison minds case: a part named "a.XML" counts as other content and is kept as stored.
bool is_markup(std::string_view name)
{
    return name.ends_with(".xml") || name.ends_with(".rels");
}

// The entry's content deflated anew, when that is smaller than `stored`; else empty.
std::string smaller_deflated(zip_t* archive, zip_uint64_t index, std::uint64_t size, const std::string& stored)
{
    // Without ZIP_FL_COMPRESSED libzip inflates the content, so `size` must be the uncompressed
    // size. A failure here is no error: the empty result makes the caller keep the stored bytes.
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) {
        return {};
    }
    std::string content(static_cast<std::size_t>(size), '\0');
    const zip_int64_t read = zip_fread(file, content.data(), content.size());
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(content.size())) {
        return {};
    }
    std::string smaller = deflated(content, kStoredMarkupDeflateLevel);
    // Equal size keeps the stored bytes: with 900 stored, 880 is returned but 900 gives an empty
    // string. Empty can stand for "keep" because a deflate stream has at least some bytes.
    return smaller.size() < stored.size() ? smaller : std::string();
}

}  // namespace

std::string write_docx_package(const DocxParts& parts)
{
    return DocxPackageWriter(parts).write(main_part_text(parts));
}

std::string main_part_text(const DocxParts& parts)
{
    std::string text;
    // An eighth to spare for text that was added: 800,000 bytes read reserve 900,000.
    text.reserve(parts.document_buffer.size() + parts.document_buffer.size() / 8);
    StringWriter writer(text);
    const bool utf8 = parts.document_encoding == pugi::encoding_utf8;
    // Raw format adds no indentation, which would come back as text nodes because whitespace is
    // kept on parsing. Encodings other than UTF-8 get a byte order mark so that a reader can
    // recognise them.
    parts.document.save(writer, "", utf8 ? pugi::format_raw : pugi::format_raw | pugi::format_write_bom,
                        parts.document_encoding);
    return text;
}

// print writes the node with its subtree alone, without the declaration that save adds to a tree
// that has none.
void append_node_text(pugi::xml_node node, std::string& out)
{
    StringWriter writer(out);
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

DocxPackageWriter::DocxPackageWriter(const DocxParts& parts, StoredMarkup markup) : name_(parts.name)
{
    parts_.reserve(parts.entries.size());
    for (const DocxParts::Entry& entry : parts.entries) {
        Part part{Part::Kind::Stored, entry.name, 0, 0, 0, {}};
        // Folders are told by the slash before the other cases are tried, so no content is read
        // for them.
        if (entry.name.ends_with('/')) {
            part.kind = Part::Kind::Folder;
        } else if (entry.is_main) {
            part.kind = Part::Kind::Main;
        } else if (entry.source_index >= 0) {
            const auto index = static_cast<zip_uint64_t>(entry.source_index);
            read_stored(parts.archive, index, parts.name, part.method, part.crc32, part.size, part.bytes);
            if (markup == StoredMarkup::Smallest && is_markup(entry.name)) {
                if (std::string smaller = smaller_deflated(parts.archive, index, part.size, part.bytes);
                    !smaller.empty()) {
                    // The method must change together with the bytes, since the source may have
                    // stored the part uncompressed. CRC and size stay right because the content is
                    // the same.
                    part.method = kDeflated;
                    part.bytes = std::move(smaller);
                }
            }
        } else {
            part.kind = Part::Kind::Fresh;
            part.bytes = entry.bytes;
        }
        // An estimate for ZipWriter: it leaves out the zip records and counts fresh parts
        // uncompressed. The main part adds nothing here; write adds half its text's length
        // instead.
        stored_bytes_ += part.bytes.size() + part.name.size();
        parts_.push_back(std::move(part));
    }
}

template <typename AddMain> std::string DocxPackageWriter::write_with(std::size_t main_size, AddMain&& add_main) const
{
    ZipWriter zip(name_, stored_bytes_ + main_size);
    for (const Part& part : parts_) {
        switch (part.kind) {
        case Part::Kind::Folder:
            zip.add_folder(part.name);
            break;
        case Part::Kind::Main:
            add_main(zip, part.name);
            break;
        case Part::Kind::Stored:
            zip.add_copied({part.name, part.method, part.crc32, part.size, part.bytes});
            break;
        case Part::Kind::Fresh:
            zip.add_deflated(part.name, part.bytes, kFreshPartDeflateLevel);
            break;
        }
    }
    return zip.finish();
}

std::string DocxPackageWriter::write(std::string_view main_part) const
{
    return write_with(main_part.size() / 2, [&](ZipWriter& zip, std::string_view name) {
        zip.add_deflated(name, main_part, kMainPartDeflateLevel);
    });
}

ZipFrame DocxPackageWriter::frame() const
{
    const auto main =
        std::find_if(parts_.begin(), parts_.end(), [](const Part& part) { return part.kind == Part::Kind::Main; });
    if (main == parts_.end()) {
        throw std::logic_error("a package without a main part has no frame around it");
    }
    std::string package = write_with(0, [](ZipWriter& zip, std::string_view name) {
        // CRC, size and bytes are left empty here; ZipFrame::with is given the real ones for each
        // package.
        zip.add_copied({name, kDeflated, 0, 0, {}});
    });
    // write_with adds the parts in the order of parts_, so the main part's position there is also
    // its entry's position in the package.
    return ZipFrame(std::move(package), static_cast<std::size_t>(main - parts_.begin()), name_);
}

}  // namespace quorvane::docx
