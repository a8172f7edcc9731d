/*
 * Opens a zip held in memory, refuses it early if its structure or entry names are unacceptable,
 * and then unpacks parts on request. from_bytes does the checks in order: libzip opens the bytes,
 * the stated entries are compared with the layout, then names are checked for form and for
 * duplicates. Reading by name goes through find(), and reading and verifying both end in
 * stream(const Entry&), which holds the size checks in one place. Failures inside a part leave
 * through fail(), which does not return.
 */
#include "formats/package/package.h"

#include <algorithm>
#include <array>

#include "formats/errors.h"
#include "formats/file_system.h"
#include "formats/package/foreign_file.h"
#include "formats/package/limits.h"
#include "formats/package/part_name.h"
#include "formats/package/xml_check.h"
#include "formats/package/zip_layout.h"
#include "texts/package_messages.h"

namespace quorvane {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Matches by suffix, so "xl/_rels/workbook.xml.rels" counts as XML. The size test comes first
// because the subtraction would wrap for a name shorter than the extension.
bool is_xml_part(std::string_view name)
{
    const auto ends_with = [&](std::string_view extension) {
        return name.size() >= extension.size() &&
            same_part_name(name.substr(name.size() - extension.size()), extension);
    };
    return ends_with(".xml") || ends_with(".rels");
}

}  // namespace

// Kept on the heap so that moving a Package leaves the bytes, the zip and the entries where they
// are: libzip's pointer into `bytes` and the pointers that find() returns stay valid.
struct Package::Held {
    std::string name;
    // The zip reads these bytes in place: they live as long as `zip` does.
    std::string bytes;
    zip_t* zip = nullptr;
    std::vector<Entry> entries;

    ~Held()
    {
        if (zip != nullptr) {
            zip_discard(zip);
        }
    }
};

std::string part_failure_text(std::string_view file, std::string_view part, std::string_view cause)
{
    return texts::part_failure(file, part, cause);
}

Package::Package(std::unique_ptr<Held> held) : held_(std::move(held)) {}
// Defaulted here, where Held is complete, because unique_ptr needs the full type to delete it. A
// moved-from Package holds no Held, so its other methods must not be called.
Package::Package(Package&&) noexcept = default;
Package& Package::operator=(Package&&) noexcept = default;
Package::~Package() = default;

Package Package::open(const std::string& path, texts::PackageType kind)
{
    // Eight bytes settle whether this is a compound file, so a large one is described from a few
    // small reads instead of being loaded whole.
    if (is_compound_file(read_file_part(path, 0, 8))) {
        throw NotAPackageError(texts::other_kind_of_file(
            path,
            describe_compound_file(
                [&](std::uint64_t offset, std::size_t count) { return read_file_part(path, offset, count); }, kind)));
    }
    return from_bytes(read_file(path), path, kind);
}

Package Package::from_bytes(std::string bytes, std::string name, texts::PackageType kind)
{
    auto held = std::make_unique<Held>();
    held->name = std::move(name);
    held->bytes = std::move(bytes);
    if (held->bytes.empty()) {
        throw NotAPackageError(texts::not_a_package(held->name, kind, texts::zip_fault(texts::ZipFault::FileIsEmpty)));
    }

    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays owned by `held`. The bytes must not
    // be changed or moved from here on.
    zip_source_t* source = zip_source_buffer_create(held->bytes.data(), held->bytes.size(), 0, &error);
    if (source != nullptr) {
        held->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (held->zip == nullptr) {
            // zip_open_from_source takes over the source only when it succeeds; after a failure it
            // is still ours to free.
            zip_source_free(source);
        }
    }
    if (held->zip == nullptr) {
        // open() has already ruled this out for files, but bytes can also be handed to from_bytes
        // directly. The reader checks the offset first because substr throws when it lies past the
        // end.
        if (is_compound_file(held->bytes)) {
            throw NotAPackageError(texts::other_kind_of_file(held->name,
                                                             describe_compound_file(
                                                                 [&](std::uint64_t offset, std::size_t count) {
                                                                     return offset < held->bytes.size()
                                                                         ? held->bytes.substr(offset, count)
                                                                         : std::string();
                                                                 },
                                                                 kind)));
        }
        const int code = zip_error_code_zip(&error);
        // Copied into a string because the text belongs to `error` and goes away with
        // zip_error_fini.
        const std::string cause = zip_error_strerror(&error);
        zip_error_fini(&error);
        // These two codes mean that no zip was recognised, so the user is told the file is of the
        // wrong kind; other codes mean a zip that is broken.
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_EOF) {
            throw NotAPackageError(texts::not_a_package(held->name, kind, cause));
        }
        throw DamagedPackageError(texts::damaged_package(held->name, cause));
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(held->zip, 0);
    std::vector<StatedZipEntry> stated;
    // The count is signed and libzip uses -1 for failure, which would turn into a huge reservation
    // if it were cast unclamped.
    stated.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The raw name is the bytes as stored, for the comparison with the zip's own records,
        // while stat.name has gone through libzip's character conversion and becomes the part
        // name.
        const char* raw_name = zip_get_name(held->zip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
        constexpr zip_uint64_t kNeeded =
            ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        if (raw_name == nullptr || zip_stat_index(held->zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
            (stat.valid & kNeeded) != kNeeded) {
            throw DamagedPackageError(
                texts::damaged_package(held->name, texts::entry_unreadable(static_cast<std::size_t>(index))));
        }
        // Both lists grow together, one element per zip index, so the entry number in a layout
        // fault can be used to index held->entries below.
        stated.push_back({raw_name, stat.comp_method, stat.crc, stat.comp_size, stat.size});
        held->entries.push_back(Entry{part_name_of_entry(stat.name), static_cast<zip_uint64_t>(index), stat.size});
    }
    if (const auto fault = find_zip_layout_fault(held->bytes, stated)) {
        if (!fault->entry) {
            throw DamagedPackageError(texts::damaged_package(held->name, fault->cause));
        }
        throw DamagedPackageError(part_failure_text(held->name, held->entries[*fault->entry].name, fault->cause));
    }
    for (const Entry& entry : held->entries) {
        if (const auto refused = refused_entry_name(entry.name)) {
            throw DamagedPackageError(part_failure_text(held->name, entry.name, *refused));
        }
    }
    // Two entries for one part leave it open which one a reader takes.
    std::vector<std::string> lowered;
    // Names are lowered and sorted so that equal ones become neighbours: "Word/a.xml" and
    // "word\A.xml" both end up as "word/a.xml" and are refused. The message shows the lowered
    // name.
    lowered.reserve(held->entries.size());
    for (const Entry& entry : held->entries) {
        std::string name = entry.name;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        lowered.push_back(std::move(name));
    }
    std::sort(lowered.begin(), lowered.end());
    const auto twice = std::adjacent_find(lowered.begin(), lowered.end());
    if (twice != lowered.end()) {
        throw DamagedPackageError(
            part_failure_text(held->name, *twice, texts::zip_fault(texts::ZipFault::PartStoredTwice)));
    }
    // `held` is empty after this line, so what follows must go through `package`.
    Package package(std::move(held));
    // An OpenDocument file names its type in its first entry, "mimetype", stored as it is.
    if (const Entry* mimetype = package.find("mimetype");
        mimetype != nullptr && mimetype->size < 256 && package.find("[Content_Types].xml") == nullptr) {
        // This is tried only when there is no [Content_Types].xml, so an Office package that
        // happens to hold a "mimetype" entry still opens. Content of another type gives nullopt,
        // and the package is returned as usual.
        if (const auto described = describe_opendocument(package.read(*mimetype), kind)) {
            throw NotAPackageError(texts::other_kind_of_file(package.name(), *described));
        }
    }
    return package;
}

const std::string& Package::name() const
{
    return held_->name;
}

const std::vector<Package::Entry>& Package::entries() const
{
    return held_->entries;
}

zip_t* Package::archive() const
{
    return held_->zip;
}

// A linear search. The pointer leads into the entry list, which does not change after opening, so
// it stays valid as long as the package's contents live.
const Package::Entry* Package::find(std::string_view part) const
{
    for (const Entry& entry : held_->entries) {
        if (same_part_name(entry.name, part)) {
            return &entry;
        }
    }
    return nullptr;
}

void Package::fail(std::string_view part, std::string_view cause) const
{
    throw DamagedPackageError(part_failure_text(held_->name, part, cause));
}

// `take` sees chunks before the length and CRC-32 are confirmed, so a caller must drop what it
// gathered if this throws. The view given to `take` lasts only for that call, because the next
// read overwrites the buffer.
void Package::stream(const Entry& entry, const ChunkSink& take) const
{
    if (entry.size > kMaxPartBytes) {
        fail(entry.name, texts::part_over_limit(entry.size, kMaxPartBytesText));
    }
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(held_->zip, entry.index, 0));
    if (!file) {
        fail(entry.name, texts::part_not_unpacked(zip_strerror(held_->zip)));
    }
    const auto chunk = std::make_unique<std::array<char, kChunkBytes>>();
    std::uint64_t total = 0;
    for (;;) {
        // One byte past the stated size is enough to know that the entry lies.
        const std::uint64_t wanted = std::min<std::uint64_t>(chunk->size(), entry.size - total + 1);
        // `total` is at most entry.size here, so the subtraction above cannot wrap. For an entry
        // of 100 bytes fully read, one more byte is asked for: 0 back means the end, 1 means the
        // entry is too long.
        const zip_int64_t got = zip_fread(file.get(), chunk->data(), wanted);
        if (got < 0) {
            fail(entry.name, texts::part_not_unpacked(zip_file_strerror(file.get())));
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::uint64_t>(got);
        if (total > entry.size) {
            fail(entry.name, texts::part_longer_than_stated(entry.size));
        }
        take(std::string_view(chunk->data(), static_cast<std::size_t>(got)));
    }
    // libzip compares the CRC-32 when the data ends; the length is compared here.
    if (total != entry.size) {
        fail(entry.name, texts::part_size_differs(total, entry.size));
    }
}

void Package::stream(std::string_view part, const ChunkSink& take) const
{
    const Entry* entry = find(part);
    if (entry == nullptr) {
        fail(part, texts::zip_fault(texts::ZipFault::PartMissing));
    }
    stream(*entry, take);
}

std::string Package::read(const Entry& entry) const
{
    std::string content;
    // The stated size is unproven at this point, so the reservation is capped; stream() then
    // refuses an entry over the limit.
    content.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, kMaxPartBytes)));
    stream(entry, [&](std::string_view chunk) { content.append(chunk); });
    return content;
}

std::string Package::read(std::string_view part) const
{
    const Entry* entry = find(part);
    if (entry == nullptr) {
        fail(part, texts::zip_fault(texts::ZipFault::PartMissing));
    }
    return read(*entry);
}

// Only absence gives nullopt: a part that is present but damaged or too large still throws.
std::optional<std::string> Package::read_if_present(std::string_view part) const
{
    const Entry* entry = find(part);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return read(*entry);
}

void Package::verify(const Entry& entry, bool as_xml) const
{
    if (!as_xml || !is_xml_part(entry.name)) {
        // The empty sink throws the bytes away; stream() makes the size and CRC-32 checks as it
        // reads.
        stream(entry, [](std::string_view) {});
        return;
    }
    XmlChecker checker(held_->name, entry.name);
    stream(entry, [&](std::string_view chunk) { checker.feed(chunk); });
    // Reached only after stream() has returned, so the part is known to be complete when the
    // checker is told that its input has ended.
    checker.finish();
}

void Package::check_total_size() const
{
    std::uint64_t total = 0;
    for (const Entry& entry : held_->entries) {
        // Each entry counts for at most one byte over the part limit, which keeps huge stated
        // sizes from overflowing the sum. One such entry does not exceed the package limit by
        // itself and is left to stream(); four of them make 1 GiB and 4 bytes and are refused
        // here.
        total += std::min(entry.size, kMaxPartBytes + 1);
    }
    if (total > kMaxPackageBytes) {
        throw DamagedPackageError(texts::parts_over_package_limit(held_->name, kMaxPackageBytesText));
    }
}

}  // namespace quorvane
