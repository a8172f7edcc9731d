// Reads a batch of a worksheet's rows straight from its text, without building a tree, when
// the batch holds nothing but what spreadsheet writers put there: rows of cells, each with at
// most a formula and a stored value, unprefixed names, no references, comments, CDATA
// sections or processing instructions, no inline strings and no white space but between tags,
// and no more than 65,536 rows and cells in all. The text must have passed XmlChecker.
// Internal to the .xlsx reader.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace quorvane::xlsx {

// A row's start or a cell, in the order of the text; views into the batch's text. An attribute
// that is not there is nothing, one written empty is an empty text.
struct PlainItem {
    bool row = false;
    // The row's "r", or the cell's.
    std::optional<std::string_view> reference;
    // The cell's "t".
    std::optional<std::string_view> type;
    // The text of the cell's <v>.
    std::optional<std::string_view> value;
};

// Fills `items` and returns true when all of `text` is plain, as above; returns false as soon
// as anything else is met, `items` then holding nothing of use. Reading the text as a tree
// gives the same rows, cells and values whenever this returns true.
bool scan_plain_rows(std::string_view text, std::vector<PlainItem>& items);

}  // namespace quorvane::xlsx
