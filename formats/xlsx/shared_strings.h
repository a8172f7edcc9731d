// The shared string table of an .xlsx workbook. Any thread may call read_shared_strings on its
// own package, and any number may read a finished table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/package/package.h"

namespace quorvane {

// The texts one after another in one buffer: a table of millions of short strings costs
// their characters and four bytes each, not a string object each. The buffer can outlive the
// table, so that what is read from a sheet may keep pointing into it instead of copying.
class SharedStrings {
public:
    SharedStrings();
    // Move-only: a copy would share the buffer it adds to.
    SharedStrings(SharedStrings&&) = default;
    SharedStrings& operator=(SharedStrings&&) = default;

    // Room for `bytes` of text, so that the buffer is not copied as it grows. Untouched room
    // costs address space, not memory.
    void reserve(std::size_t bytes);
    void add(std::string_view text);
    std::size_t size() const { return ends_.size(); }
    // Valid while the table or texts() lives.
    std::string_view operator[](std::size_t index) const;
    // Where text `index` starts in texts().
    std::uint32_t offset(std::size_t index) const { return index == 0 ? 0 : ends_[index - 1]; }
    // Every text, one after another.
    std::shared_ptr<const std::string> texts() const { return texts_; }

private:
    std::shared_ptr<std::string> texts_;
    std::vector<std::uint32_t> ends_;
};

// The most string items a table may share: an empty item is five bytes of XML, so a part
// within the size limit could otherwise hold fifty million.
constexpr std::size_t kMaxSharedStrings = std::size_t{1} << 23;

// The text of every string item of the part `part`, in order, as string_item_text reads them.
// Throws DamagedPackageError when the part is missing or not well-formed, or holds more than
// kMaxSharedStrings items.
SharedStrings read_shared_strings(const Package& package, std::string_view part);

}  // namespace quorvane
