// The shared string table of an .xlsx workbook. Internal to the .xlsx reader; any thread may
// call read_shared_strings on its own package, and any number may read a finished table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/package/package.h"

namespace quorvane {

// The texts one after another in one buffer: a table of millions of short strings costs
// their characters and eight bytes each, not a string object each.
class SharedStrings {
public:
    void add(std::string_view text);
    std::size_t size() const { return ends_.size(); }
    // Valid while the table lives.
    std::string_view operator[](std::size_t index) const;
    void shrink_to_fit();

private:
    std::string texts_;
    std::vector<std::uint64_t> ends_;
};

// The most string items a table may share: an empty item is five bytes of XML, so a part
// within the size limit could otherwise hold fifty million.
constexpr std::size_t kMaxSharedStrings = std::size_t{1} << 23;

// The text of every string item of the part `part`, in order, as string_item_text reads them.
// Throws DamagedPackageError when the part is missing or not well-formed, or holds more than
// kMaxSharedStrings items.
SharedStrings read_shared_strings(const Package& package, std::string_view part);

}  // namespace quorvane
