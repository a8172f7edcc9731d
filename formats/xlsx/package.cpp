/*
 * Reads parts out of a zip package held whole in memory, through libzip. open() loads the file and
 * hands its bytes to libzip without copying them, so the bytes and the zip handle live and die
 * together in one Archive. read_part() finds a part by name and inflates it block by block into a
 * string. Failures become exceptions that start with the package's path, and those about a part go
 * through fail().
 */
#include "formats/xlsx/package.h"

#include <zip.h>

#include <cstddef>
#include <memory>

#include "formats/errors.h"
#include "formats/file_system.h"

namespace quorvane {
namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

}  // namespace

// Stays at one heap address while the package object moves, because libzip keeps a pointer into
// bytes.
struct XlsxPackage::Archive {
    std::string bytes;
    zip_t* zip = nullptr;

    ~Archive()
    {
        // Runs before bytes is destroyed, so the zip never outlives the memory it reads. The
        // pointer is still null when open() fails early.
        if (zip != nullptr) {
            zip_discard(zip);
        }
    }
};

XlsxPackage::XlsxPackage(std::string path, std::unique_ptr<Archive> archive)
    : path_(std::move(path)), archive_(std::move(archive))
{
}

// Defaulted here rather than where the class is declared, since deleting an Archive needs its full
// definition.
XlsxPackage::XlsxPackage(XlsxPackage&&) noexcept = default;
XlsxPackage& XlsxPackage::operator=(XlsxPackage&&) noexcept = default;
XlsxPackage::~XlsxPackage() = default;

XlsxPackage XlsxPackage::open(const std::string& path)
{
    auto archive = std::make_unique<Archive>();
    archive->bytes = read_file(path);

    zip_error_t error;
    zip_error_init(&error);
    // The source does not own the bytes: they live in the Archive as long as the zip does.
    zip_source_t* source =
        zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        throw FileAccessError(path + ": cannot be read into memory");
    }
    archive->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive->zip == nullptr) {
        // libzip takes over the source only when opening succeeds; after a failure it is still the
        // caller's to free.
        zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        // Copied before zip_error_fini, which releases the text that zip_error_strerror points to.
        const std::string cause = zip_error_strerror(&error);
        zip_error_fini(&error);
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_EOF) {
            throw NotAPackageError(path + ": not an .xlsx workbook (no zip package: " + cause +
                                   ")");
        }
        throw DamagedPackageError(path + ": damaged .xlsx package (" + cause + ")");
    }
    zip_error_fini(&error);
    return XlsxPackage(path, std::move(archive));
}

bool XlsxPackage::has_part(std::string_view name) const
{
    return zip_name_locate(archive_->zip, std::string(name).c_str(), ZIP_FL_NOCASE) >= 0;
}

std::string XlsxPackage::read_part(std::string_view name) const
{
    const zip_int64_t index =
        zip_name_locate(archive_->zip, std::string(name).c_str(), ZIP_FL_NOCASE);
    if (index < 0) {
        fail(name, "the part is missing");
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_file_t* file = nullptr;
    // If the stat fails, file stays null, and the check below reports both failures alike.
    if (zip_stat_index(archive_->zip, static_cast<zip_uint64_t>(index), 0, &stat) == 0) {
        file = zip_fopen_index(archive_->zip, static_cast<zip_uint64_t>(index), 0);
    }
    if (file == nullptr) {
        fail(name, std::string("the part cannot be opened (") + zip_strerror(archive_->zip) +
                       ")");
    }

    // The stated size is only a hint: a damaged directory may promise far more than is there,
    // so it is believed only up to what deflate can reach from the compressed size.
    constexpr zip_uint64_t kDeflateLimit = 1100;
    std::string content;
    // With 1000 compressed bytes, a stated size of up to 1,104,096 is reserved at once. Beyond
    // that, or when either size is unknown, the string simply grows as blocks arrive.
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && (stat.valid & ZIP_STAT_COMP_SIZE) != 0 &&
        stat.size <= stat.comp_size * kDeflateLimit + 4096) {
        content.reserve(static_cast<std::size_t>(stat.size));
    }
    const auto block = std::make_unique<char[]>(kBlockSize);
    for (;;) {
        const zip_int64_t got = zip_fread(file, block.get(), kBlockSize);
        if (got < 0) {
            // The cause is copied first, as closing the file frees the error text it comes from.
            const std::string cause = zip_file_strerror(file);
            zip_fclose(file);
            fail(name, "the part cannot be inflated (" + cause + ")");
        }
        if (got == 0) {
            break;
        }
        content.append(block.get(), static_cast<std::size_t>(got));
    }
    zip_fclose(file);
    return content;
}

void XlsxPackage::fail(std::string_view part, std::string_view cause) const
{
    throw DamagedPackageError(path_ + ": damaged .xlsx package, part " + std::string(part) + ": " +
                              std::string(cause));
}

}  // namespace quorvane
