#include "formats/xlsx/plain_rows.h"

#include <cstddef>

#include "formats/xlsx/find_near.h"

namespace quorvane::xlsx {
namespace {

// A carriage return never gets this far: scan_plain_rows leaves text with one to the tree.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

struct StartTag {
    bool empty = false;
    std::optional<std::string_view> r;
    std::optional<std::string_view> t;
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool at_end() const { return at_ == text_.size(); }

    void skip_space()
    {
        while (at_ < text_.size() && is_space(text_[at_])) {
            ++at_;
        }
    }

    // Whether the start tag of an element named `name` begins here.
    bool opens(std::string_view name) const
    {
        const std::size_t after = at_ + 1 + name.size();
        if (after >= text_.size() || text_[at_] != '<' || !names_at(at_ + 1, name)) {
            return false;
        }
        return is_space(text_[after]) || text_[after] == '>' || text_[after] == '/';
    }

    // Reads the start tag that opens() found, up to its end; false when it is not plain.
    bool read_start_tag(std::size_t name_size, StartTag& tag)
    {
        tag = {};
        at_ += 1 + name_size;
        for (;;) {
            skip_space();
            if (at_ >= text_.size()) {
                return false;
            }
            if (text_[at_] == '>') {
                ++at_;
                return true;
            }
            if (text_[at_] == '/') {
                tag.empty = true;
                at_ += 2;
                return at_ <= text_.size() && text_[at_ - 1] == '>';
            }
            const std::size_t name_begin = at_;
            while (at_ < text_.size() && text_[at_] != '=' && !is_space(text_[at_])) {
                ++at_;
            }
            const std::string_view name = text_.substr(name_begin, at_ - name_begin);
            skip_space();
            if (at_ >= text_.size() || text_[at_] != '=') {
                return false;
            }
            ++at_;
            skip_space();
            if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) {
                return false;
            }
            const char quote = text_[at_++];
            const std::size_t value_begin = at_;
            while (at_ < text_.size() && text_[at_] != quote) {
                // A tree turns white space in a value into spaces: such values go to the tree.
                if (is_space(text_[at_]) && text_[at_] != ' ') {
                    return false;
                }
                ++at_;
            }
            if (at_ >= text_.size()) {
                return false;
            }
            const std::string_view value = text_.substr(value_begin, at_ - value_begin);
            ++at_;
            if (name.size() == 1 && name[0] == 'r' && !tag.r) {
                tag.r = value;
            } else if (name.size() == 1 && name[0] == 't' && !tag.t) {
                tag.t = value;
            }
        }
    }

    // Reads the end tag of an element named `name` when one is here.
    bool closes(std::string_view name)
    {
        std::size_t at = at_ + 2 + name.size();
        if (at > text_.size() || text_[at_] != '<' || text_[at_ + 1] != '/' || !names_at(at_ + 2, name)) {
            return false;
        }
        while (at < text_.size() && is_space(text_[at])) {
            ++at;
        }
        if (at >= text_.size() || text_[at] != '>') {
            return false;
        }
        at_ = at + 1;
        return true;
    }

    // The text up to the end tag of `name`, read with it; nothing when markup comes first.
    std::optional<std::string_view> text_and_end_tag(std::string_view name)
    {
        const std::size_t end = find_near(text_, '<', at_);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view text = text_.substr(at_, end - at_);
        at_ = end;
        if (!closes(name)) {
            return std::nullopt;
        }
        return text;
    }

private:
    // Whether `name` stands at `at`, which leaves room for it. Names here are one to three
    // letters: compared in place, without a call.
    bool names_at(std::size_t at, std::string_view name) const
    {
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (text_[at + i] != name[i]) {
                return false;
            }
        }
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The children of a cell after its start tag, up to its end tag: a formula and a value.
bool scan_cell_content(Scanner& scanner, PlainItem& cell)
{
    for (;;) {
        scanner.skip_space();
        if (scanner.closes("c")) {
            return true;
        }
        StartTag tag;
        if (scanner.opens("v")) {
            // A second value is left to the tree, which knows which one counts.
            if (cell.value || !scanner.read_start_tag(1, tag)) {
                return false;
            }
            cell.value = tag.empty ? std::string_view() : scanner.text_and_end_tag("v");
            if (!cell.value) {
                return false;
            }
        } else if (scanner.opens("f")) {
            if (!scanner.read_start_tag(1, tag) || (!tag.empty && !scanner.text_and_end_tag("f"))) {
                return false;
            }
        } else {
            return false;
        }
    }
}

// Batches hold at most an eighth of a megabyte but for one enormous row, so only such a batch
// holds this many rows and cells. Such a batch goes to the tree, whose size the part's budget bounds; the
// list here has no such bound.
constexpr std::size_t kMostItems = std::size_t{1} << 16;

}  // namespace

bool scan_plain_rows(std::string_view text, std::vector<PlainItem>& items)
{
    items.clear();
    // A tree resolves references and turns line ends into line feeds; comments, CDATA sections
    // and processing instructions are met below as markup that is no row, cell or value.
    if (text.find('&') != std::string_view::npos || text.find('\r') != std::string_view::npos) {
        return false;
    }
    Scanner scanner(text);
    for (;;) {
        scanner.skip_space();
        if (scanner.at_end()) {
            return true;
        }
        StartTag row;
        if (!scanner.opens("row") || !scanner.read_start_tag(3, row)) {
            return false;
        }
        if (items.size() == kMostItems) {
            return false;
        }
        items.push_back({true, row.r, std::nullopt, std::nullopt});
        if (row.empty) {
            continue;
        }
        for (;;) {
            scanner.skip_space();
            if (scanner.closes("row")) {
                break;
            }
            StartTag cell;
            if (!scanner.opens("c") || !scanner.read_start_tag(1, cell)) {
                return false;
            }
            if (items.size() == kMostItems) {
                return false;
            }
            items.push_back({false, cell.r, cell.t, std::nullopt});
            if (!cell.empty && !scan_cell_content(scanner, items.back())) {
                return false;
            }
        }
    }
}

}  // namespace quorvane::xlsx
