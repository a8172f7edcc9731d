/*
 * Writes and reads zip packages in memory through libzip, and gives tests files and scratch
 * folders whose names are UTF-8. Packages are built into a libzip buffer and copied out as a
 * string. The three readers share one opening step, walk the entries by index, and copy what they
 * need before the archive is discarded. The path helpers convert between UTF-8 text and filesystem
 * paths, so the text overloads and TempDir treat names alike on each platform.
 */
#include "support/zip_fixture.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

namespace quorvane::testing {

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("make_zip: cannot create archive");
    }
    // Closing or discarding the archive drops its reference to the buffer. This extra one keeps
    // the buffer alive so that the result can be read afterwards.
    zip_source_keep(buffer);
    for (const auto& [name, content] : entries) {
        // libzip does not take (or free) the buffer of an empty entry.
        char* copy = content.empty() ? nullptr : static_cast<char*>(malloc(content.size()));
        std::copy(content.begin(), content.end(), copy);
        // The last argument hands `copy` to libzip, which releases it with free(), hence the
        // malloc above.
        zip_source_t* part = zip_source_buffer(archive, copy, content.size(), copy != nullptr);
        if (zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8) < 0) {
            // A source belongs to the archive only once it has been added, so after a failure it
            // must be freed here.
            zip_source_free(part);
            zip_discard(archive);
            zip_source_free(buffer);
            throw std::runtime_error("make_zip: cannot add " + name);
        }
    }
    // Entries are compressed and written only at this point. A failed close leaves the archive
    // open, so it still has to be discarded.
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        throw std::runtime_error("make_zip: cannot close archive");
    }
    std::string bytes;
    if (zip_source_open(buffer) == 0) {
        // Seeking to the end and asking for the position gives the size of the finished package.
        zip_source_seek(buffer, 0, SEEK_END);
        const auto size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        bytes.resize(static_cast<std::size_t>(size));
        zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

namespace {

// Opens the package for reading directly over the memory of `bytes`, without a copy, so the string
// must outlive the returned archive. The caller has to discard the archive.
zip_t* open_zip_bytes(const std::string& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // ZIP_CHECKCONS makes libzip compare the headers with each other and refuse a package in which
    // they disagree.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        zip_source_free(source);
        throw std::runtime_error("not a readable zip package");
    }
    return archive;
}

}  // namespace

std::map<std::string, std::string> read_zip(const std::string& bytes)
{
    zip_t* archive = open_zip_bytes(bytes);
    std::map<std::string, std::string> parts;
    const auto count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat);
        std::string content(static_cast<std::size_t>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        // A read that yields fewer bytes than the stated size counts as damage too.
        if (file == nullptr || zip_fread(file, content.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
            zip_discard(archive);
            throw std::runtime_error(std::string("damaged entry ") + stat.name);
        }
        zip_fclose(file);
        // emplace keeps the first entry when a name occurs twice.
        parts.emplace(stat.name, std::move(content));
    }
    // Nothing was changed, so discarding is enough and there is nothing to write back.
    zip_discard(archive);
    return parts;
}

std::vector<std::string> zip_entry_names(const std::string& bytes)
{
    zip_t* archive = open_zip_bytes(bytes);
    std::vector<std::string> names;
    const auto count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        names.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(index), 0));
    }
    zip_discard(archive);
    return names;
}

std::map<std::string, StoredAs> stored_entries(const std::string& bytes)
{
    zip_t* archive = open_zip_bytes(bytes);
    std::map<std::string, StoredAs> entries;
    const auto count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat);
        // Taken from the entry's headers alone; its data is not unpacked here.
        entries.emplace(stat.name, StoredAs{stat.comp_method, stat.comp_size});
    }
    zip_discard(archive);
    return entries;
}

std::filesystem::path utf8_path(std::string_view text)
{
    // A path built from char8_t text is read as UTF-8 on every platform; the bytes are copied over
    // unchanged.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string read_binary_file(const std::filesystem::path& path)
{
    // Binary mode keeps Windows from translating line ends, which would alter package bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_binary_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string read_binary_file(const std::string& utf8_path_text)
{
    return read_binary_file(utf8_path(utf8_path_text));
}

void write_binary_file(const std::string& utf8_path_text, const std::string& bytes)
{
    write_binary_file(utf8_path(utf8_path_text), bytes);
}

TempDir::TempDir()
{
    // Shared by all TempDir objects of the process and atomic, so folders made in several threads
    // get different numbers. The random part separates processes.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
        utf8_path("quorvane-测试-" + std::to_string(random()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // A test may have taken away the owner's rights to the folder, which would make the removal
    // fail. The error code overloads are used because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::folder() const
{
    const auto text = path_.generic_u8string();
    return std::string(text.begin(), text.end());
}

std::string TempDir::file(const std::string& name) const
{
    const auto text = (path_ / utf8_path(name)).generic_u8string();
    return std::string(text.begin(), text.end());
}

std::vector<std::string> TempDir::listing() const
{
    return listing_of(path_);
}

std::vector<std::string> TempDir::listing_of(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    // directory_iterator gives no fixed order, so sorting by bytes makes listings comparable.
    // Subfolders appear by name only and are not entered.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quorvane::testing
