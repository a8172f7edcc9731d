/*
 * Reads the string items of one package part into a single text buffer with a list of end offsets
 * beside it. Each text begins where the one before it ends, so one offset a text is enough to cut
 * it out again. Items are added in document order, which makes an item's position in the part its
 * index in the table.
 */
#include "formats/xlsx/shared_strings.h"

#include <algorithm>
#include <limits>

#include "formats/package/limits.h"
#include "formats/package/xml_part.h"
#include "formats/xlsx/xml.h"
#include "texts/package_messages.h"

namespace quorvane {

using xlsx::parse_in_batches;

using xlsx::string_item_text;

// The texts come from one part, and decoding never lengthens them.
static_assert(kMaxPartBytes <= std::numeric_limits<std::uint32_t>::max());

SharedStrings::SharedStrings() : texts_(std::make_shared<std::string>()) {}

void SharedStrings::reserve(std::size_t bytes)
{
    texts_->reserve(bytes);
}

void SharedStrings::add(std::string_view text)
{
    texts_->append(text);
    // Adding "ab", "" and "c" gives the ends 2, 2 and 3: an empty text still takes an index, so
    // later ones keep theirs.
    ends_.push_back(static_cast<std::uint32_t>(texts_->size()));
}

std::string_view SharedStrings::operator[](std::size_t index) const
{
    const std::uint32_t begin = offset(index);
    return std::string_view(*texts_).substr(begin, ends_[index] - begin);
}

SharedStrings read_shared_strings(const Package& package, std::string_view part)
{
    SharedStrings strings;
    // A part's text is never longer than its UTF-8 markup.
    if (const Package::Entry* entry = package.find(part)) {
        strings.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry->size, kMaxPartBytes)));
    }
    std::string text;
    parse_in_batches(package, part, "sst", 0, [&](const pugi::xml_node& batch) {
        for (const pugi::xml_node item : batch.children()) {
            if (item.type() == pugi::node_element && local_name(item) == "si") {
                // Checked before adding, so a table of exactly kMaxSharedStrings items is still
                // accepted.
                if (strings.size() == kMaxSharedStrings) {
                    package.fail(part, texts::too_many_shared_strings(kMaxSharedStrings));
                }
                text.clear();
                string_item_text(item, text);
                strings.add(text);
            }
        }
    });
    return strings;
}

}  // namespace quorvane
