// XML of .xlsx parts, read with pugixml without document type processing: no entity is
// expanded and nothing outside the package is loaded. Internal to the .xlsx reader; any
// thread may call these functions on its own data.
#pragma once

#include <pugixml.hpp>

#include <functional>
#include <string>
#include <string_view>

#include "formats/package/package.h"

namespace quorvane::xlsx {

// The whole part `part`, parsed. Throws DamagedPackageError naming the part when it is
// missing or not well-formed.
pugi::xml_document parse_part(const Package& package, std::string_view part);

// Reads a large part as it unpacks, without ever holding the whole part or its whole tree:
// the children of the first element whose local name is `container`, standing at
// `container_depth` (0 is the root element), are handed to `take_batch` in document order, a
// batch of a sixteenth to an eighth of a megabyte at a time, each batch as the top-level nodes
// of a document fragment. The rest of the part is parsed into `outer` when given; a part
// without such an element gives no batch. The part is unpacked, checked for well-formedness
// and cut into batches on a thread of its own (BatchesAhead) while this thread parses them;
// nothing the check refuses is parsed. A batch that `read_text` reads from its text alone
// (returning true) is neither parsed nor handed to `take_batch`.
void parse_in_batches(const Package& package, std::string_view part, std::string_view container, int container_depth,
                      const std::function<void(const pugi::xml_node& batch)>& take_batch,
                      pugi::xml_document* outer = nullptr,
                      const std::function<bool(std::string_view text)>& read_text = {});

// The first child element of `node` whose local name is `name`, or a null node.
pugi::xml_node child_named(const pugi::xml_node& node, std::string_view name);

// The value of the unprefixed attribute `name`, or nullptr.
const char* attribute_value(const pugi::xml_node& node, std::string_view name);

// The text content of `element` (its text and CDATA children joined; nested elements are
// not looked into).
std::string text_of(const pugi::xml_node& element);

// Appends to `text` the text of a string item (a shared string <si> or an inline string <is>):
// its plain <t>, or the <t> of each rich-text run <r> joined, escapes decoded
// (decode_string_escapes). Phonetic guides (<rPh>) are not text.
void string_item_text(const pugi::xml_node& item, std::string& text);

}  // namespace quorvane::xlsx
