// The zip package of an .xlsx workbook, held in memory, read part by part. Internal to the
// .xlsx reader. One package belongs to one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quorvane {

class XlsxPackage {
public:
    // Reads the file at `path`. Throws FileNotFoundError, FileAccessError, or NotAPackageError
    // when the bytes are no zip package.
    static XlsxPackage open(const std::string& path);

    XlsxPackage(XlsxPackage&&) noexcept;
    XlsxPackage& operator=(XlsxPackage&&) noexcept;
    ~XlsxPackage();

    const std::string& path() const { return path_; }

    // The uncompressed bytes of the part named `name` (no leading "/"; case is ignored, as
    // part names are case-insensitive). Throws DamagedPackageError when it is missing or
    // cannot be inflated.
    std::string read_part(std::string_view name) const;
    bool has_part(std::string_view name) const;

    // A DamagedPackageError naming the file, `part` and `cause`.
    [[noreturn]] void fail(std::string_view part, std::string_view cause) const;

private:
    struct Archive;
    XlsxPackage(std::string path, std::unique_ptr<Archive> archive);

    std::string path_;
    std::unique_ptr<Archive> archive_;
};

}  // namespace quorvane
