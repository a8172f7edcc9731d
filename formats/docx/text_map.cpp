#include "formats/docx/text_map.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "formats/docx/tree.h"

namespace quorvane::docx {
namespace {

// What joins the elements of a run of symbols held as one element (see add_symbols).
constexpr std::string_view kSymbolJoint = "/><";

// The characters of a run of symbols held as one element, into `symbols`; false when `name` is
// no such run. A parsed name never holds "/", so only add_symbols makes these.
bool symbols_of(std::string_view name, std::string_view prefix, std::string& symbols)
{
    symbols.clear();
    for (;;) {
        const auto end = std::min(name.find(kSymbolJoint), name.size());
        std::string_view piece = name.substr(0, end);
        if (!piece.starts_with(prefix)) {
            return false;
        }
        piece.remove_prefix(prefix.size());
        if (piece == "tab") {
            symbols += '\t';
        } else if (piece == "br") {
            symbols += '\n';
        } else {
            return false;
        }
        if (end == name.size()) {
            return true;
        }
        name.remove_prefix(end + kSymbolJoint.size());
    }
}

// Calls visit(child, kind, text) for each child of `run` that holds text, in order.
template <typename Visit> void for_each_text_child(pugi::xml_node run, Visit&& visit)
{
    const auto prefix = tag_prefix_of(run);
    std::string symbols;
    for (pugi::xml_node child = run.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (std::strchr(child.name(), '/') != nullptr) {
            if (symbols_of(child.name(), prefix, symbols)) {
                visit(child, SegmentKind::Symbol, std::string_view(symbols));
            }
        } else if (is_element(child, prefix, "t")) {
            visit(child, SegmentKind::Text, std::string_view(child.child_value()));
        } else if (is_element(child, prefix, "tab")) {
            visit(child, SegmentKind::Symbol, std::string_view("\t"));
        } else if (is_element(child, prefix, "br") || is_element(child, prefix, "cr")) {
            visit(child, SegmentKind::Symbol, std::string_view("\n"));
        } else if (is_element(child, prefix, "noBreakHyphen")) {
            visit(child, SegmentKind::Symbol, std::string_view("-"));
        }
    }
}

// Calls visit(child, kind, text, paragraph index) for each piece of a cell's text, the line
// feeds between its paragraphs included.
template <typename Visit> void for_each_cell_piece(const std::vector<pugi::xml_node>& paragraphs, Visit&& visit)
{
    std::vector<pugi::xml_node> runs;
    for (std::size_t index = 0; index < paragraphs.size(); ++index) {
        if (index > 0) {
            visit(paragraphs[index], SegmentKind::ParagraphBreak, std::string_view("\n"), index);
        }
        runs.clear();
        collect_runs(paragraphs[index], runs);
        for (const auto run : runs) {
            for_each_text_child(run, [&](pugi::xml_node child, SegmentKind kind, std::string_view text) {
                visit(child, kind, text, index);
            });
        }
    }
}

// Tabs and line feeds as w:tab and w:br elements. A run of them is one element whose name
// spells out the whole run ("w:tab/><w:tab/><w:br"), which the document writes as it stands:
// the same XML as one element each, for a few bytes a character instead of a node each, so
// that a value of many thousand tabs costs little more than its text.
void add_symbols(pugi::xml_node run, std::string_view prefix, std::string_view symbols, pugi::xml_node before)
{
    std::string name;
    name.reserve(symbols.size() * (prefix.size() + kSymbolJoint.size() + 3));
    for (const char symbol : symbols) {
        if (!name.empty()) {
            name.append(kSymbolJoint);
        }
        name.append(prefix).append(symbol == '\t' ? "tab" : "br");
    }
    add_element(run, {}, name, before);
}

void set_text_of_t(pugi::xml_node t, std::string_view text)
{
    t.text().set(text.data(), text.size());
    if (!t.attribute("xml:space")) {
        t.append_attribute("xml:space").set_value("preserve");
    }
}

bool is_utf8_continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where an edit's value goes: into a segment at a byte position, or into a new run of a
// paragraph that has no text to join.
struct Anchor {
    bool in_segment;
    std::size_t segment;
    std::size_t position;
    std::size_t paragraph;
};

// The segment holding the byte at `position` (which must lie inside the text).
std::size_t segment_at(const TextMap& map, std::size_t position)
{
    const auto found = std::partition_point(map.segments.begin(), map.segments.end(), [&](const Segment& segment) {
        return segment.offset + segment.length <= position;
    });
    return static_cast<std::size_t>(found - map.segments.begin());
}

// A place for text inserted at `position`: the end of the character before it, else (when
// `may_follow`) the start of the character after it, else a new run of the paragraph there.
Anchor insertion_anchor(const TextMap& map, std::size_t position, bool may_follow)
{
    std::size_t paragraph = 0;
    if (position > 0) {
        const auto before = segment_at(map, position - 1);
        const Segment& segment = map.segments[before];
        if (segment.kind != SegmentKind::ParagraphBreak) {
            return {true, before, position - segment.offset, 0};
        }
        paragraph = segment.paragraph;
    }
    if (may_follow && position < map.text.size()) {
        const auto after = segment_at(map, position);
        const Segment& segment = map.segments[after];
        if (segment.kind != SegmentKind::ParagraphBreak) {
            return {true, after, position - segment.offset, 0};
        }
    }
    return {false, 0, 0, paragraph};
}

Anchor anchor_of(const TextMap& map, const Edit& edit)
{
    if (edit.end > edit.start) {
        const auto first = segment_at(map, edit.start);
        const Segment& segment = map.segments[first];
        if (segment.kind != SegmentKind::ParagraphBreak) {
            return {true, first, edit.start - segment.offset, 0};
        }
        return insertion_anchor(map, edit.start, false);
    }
    return insertion_anchor(map, edit.start, true);
}

// Replace [from, to) of one segment's own text by `insert`.
struct SegmentOp {
    std::size_t segment;
    std::size_t from;
    std::size_t to;
    std::string_view insert;
};

struct NewRun {
    std::size_t paragraph;
    std::string text;
};

void rewrite_segment(const Segment& segment, std::string_view text)
{
    pugi::xml_node node = segment.node;
    pugi::xml_node run = node.parent();
    if (text.empty()) {
        remove_element(node);
        return;
    }
    const bool plain = text.find_first_of("\t\n") == std::string_view::npos;
    if (segment.kind == SegmentKind::Text && plain) {
        set_text_of_t(node, text);
        return;
    }
    insert_text_elements(run, text, node);
    remove_element(node);
}

// The paragraph mark's formatting, without its revision marks, for a run that has none.
void copy_mark_properties(pugi::xml_node paragraph, pugi::xml_node run)
{
    const auto prefix = tag_prefix_of(paragraph);
    static constexpr std::array<std::string_view, 5> kRevisionMarks = {"ins", "del", "moveFrom", "moveTo", "rPrChange"};
    for (pugi::xml_node properties = paragraph.first_child(); properties; properties = properties.next_sibling()) {
        if (!is_element(properties, prefix, "pPr")) {
            continue;
        }
        for (pugi::xml_node mark = properties.first_child(); mark; mark = mark.next_sibling()) {
            if (!is_element(mark, prefix, "rPr")) {
                continue;
            }
            pugi::xml_node run_properties = add_element(run, prefix, "rPr");
            for (pugi::xml_node property = first_element(mark); property; property = next_element(property)) {
                const bool revision =
                    std::any_of(kRevisionMarks.begin(), kRevisionMarks.end(),
                                [&](std::string_view local) { return is_element(property, prefix, local); });
                if (!revision) {
                    run_properties.append_copy(property);
                }
            }
            return;
        }
        return;
    }
}

void add_run_with_text(const TextMap& map, std::size_t paragraph_index, std::string_view text)
{
    if (!map.is_cell) {
        insert_text_elements(map.container, text);
        return;
    }
    pugi::xml_node paragraph;
    if (paragraph_index < map.paragraphs.size()) {
        paragraph = map.paragraphs[paragraph_index];
    } else {
        paragraph = add_element(map.container, tag_prefix_of(map.container), "p");
    }
    pugi::xml_node run = add_element(paragraph, tag_prefix_of(paragraph), "r");
    copy_mark_properties(paragraph, run);
    insert_text_elements(run, text);
}

// Joins two paragraphs whose break an edit removed. The joined paragraph has the properties
// and runs of `first` followed by the runs of `second`, and stands where `second` stood: a
// nested table between the two stays before it, and a cell that ended with a paragraph
// still does.
void merge_paragraphs(pugi::xml_node first, pugi::xml_node second)
{
    const auto prefix = tag_prefix_of(first);
    // The second paragraph's content begins after its properties, which stand first.
    pugi::xml_node replaced = first_element(second);
    if (!is_element(replaced, prefix, "pPr")) {
        replaced = {};
    }
    const pugi::xml_node content = replaced ? replaced.next_sibling() : second.first_child();
    pugi::xml_node child = first.first_child();
    while (child) {
        const pugi::xml_node next = child.next_sibling();
        if (is_element(child, prefix, "pPr")) {
            if (replaced) {
                remove_element(replaced);
                replaced = {};
            }
            second.prepend_move(child);
        } else if (content) {
            second.insert_move_before(child, content);
        } else {
            second.append_move(child);
        }
        child = next;
    }
    remove_element(first);
}

}  // namespace

std::string run_text(pugi::xml_node run)
{
    std::string text;
    for_each_text_child(run, [&](pugi::xml_node, SegmentKind, std::string_view piece) { text += piece; });
    return text;
}

std::string cell_text(pugi::xml_node cell)
{
    std::vector<pugi::xml_node> paragraphs;
    collect_cell_paragraphs(cell, paragraphs);
    std::string text;
    for_each_cell_piece(paragraphs,
                        [&](pugi::xml_node, SegmentKind, std::string_view piece, std::size_t) { text += piece; });
    return text;
}

TextMap map_run(pugi::xml_node run)
{
    TextMap map;
    map.container = run;
    for_each_text_child(run, [&](pugi::xml_node child, SegmentKind kind, std::string_view piece) {
        if (!piece.empty()) {
            map.segments.push_back({child, map.text.size(), piece.size(), 0, kind});
            map.text += piece;
        }
    });
    return map;
}

TextMap map_cell(pugi::xml_node cell)
{
    TextMap map;
    map.container = cell;
    map.is_cell = true;
    collect_cell_paragraphs(cell, map.paragraphs);
    for_each_cell_piece(map.paragraphs,
                        [&](pugi::xml_node node, SegmentKind kind, std::string_view piece, std::size_t paragraph) {
                            if (!piece.empty()) {
                                map.segments.push_back({node, map.text.size(), piece.size(), paragraph, kind});
                                map.text += piece;
                            }
                        });
    return map;
}

std::vector<Edit> occurrences(std::string_view text, std::string_view key, std::string_view value)
{
    std::vector<Edit> edits;
    if (key.empty()) {
        return edits;
    }
    for (auto found = text.find(key); found != std::string_view::npos; found = text.find(key, found + key.size())) {
        edits.push_back({found, found + key.size(), value});
    }
    return edits;
}

Edit difference(std::string_view from, std::string_view to)
{
    const std::size_t limit = std::min(from.size(), to.size());
    std::size_t prefix = 0;
    while (prefix < limit && from[prefix] == to[prefix]) {
        ++prefix;
    }
    while (prefix > 0 && prefix < from.size() && is_utf8_continuation(from[prefix])) {
        --prefix;
    }
    std::size_t suffix = 0;
    while (suffix < limit - prefix && from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix]) {
        ++suffix;
    }
    while (suffix > 0 && is_utf8_continuation(from[from.size() - suffix])) {
        --suffix;
    }
    return {prefix, from.size() - suffix, to.substr(prefix, to.size() - suffix - prefix)};
}

void apply_edits(const TextMap& map, const std::vector<Edit>& edits)
{
    std::vector<SegmentOp> ops;
    std::vector<NewRun> new_runs;
    std::vector<std::size_t> removed_breaks;
    for (const Edit& edit : edits) {
        if (!edit.value.empty()) {
            const Anchor anchor = anchor_of(map, edit);
            if (anchor.in_segment) {
                ops.push_back({anchor.segment, anchor.position, anchor.position, edit.value});
            } else if (!new_runs.empty() && new_runs.back().paragraph == anchor.paragraph) {
                new_runs.back().text += edit.value;
            } else {
                new_runs.push_back({anchor.paragraph, std::string(edit.value)});
            }
        }
        if (edit.end == edit.start) {
            continue;
        }
        for (auto index = segment_at(map, edit.start);
             index < map.segments.size() && map.segments[index].offset < edit.end; ++index) {
            const Segment& segment = map.segments[index];
            if (segment.kind == SegmentKind::ParagraphBreak) {
                removed_breaks.push_back(index);
                continue;
            }
            ops.push_back({index,
                           std::max(edit.start, segment.offset) - segment.offset,
                           std::min(edit.end, segment.offset + segment.length) - segment.offset,
                           {}});
        }
    }
    std::stable_sort(ops.begin(), ops.end(),
                     [](const SegmentOp& a, const SegmentOp& b) { return a.segment < b.segment; });

    std::string rewritten;
    for (std::size_t op = 0; op < ops.size();) {
        const Segment& segment = map.segments[ops[op].segment];
        const std::string_view original(map.text.data() + segment.offset, segment.length);
        rewritten.clear();
        std::size_t copied = 0;
        for (; op < ops.size() && &map.segments[ops[op].segment] == &segment; ++op) {
            if (ops[op].from > copied) {
                rewritten.append(original.substr(copied, ops[op].from - copied));
            }
            rewritten.append(ops[op].insert);
            copied = std::max(copied, ops[op].to);
        }
        rewritten.append(original.substr(copied));
        if (rewritten != original) {
            rewrite_segment(segment, rewritten);
        }
    }
    for (const NewRun& run : new_runs) {
        add_run_with_text(map, run.paragraph, run.text);
    }
    for (const auto index : removed_breaks) {
        const Segment& segment = map.segments[index];
        merge_paragraphs(map.paragraphs[segment.paragraph - 1], map.paragraphs[segment.paragraph]);
    }
}

void replace_text(const TextMap& map, std::string_view text)
{
    if (map.text != text) {
        apply_edits(map, {difference(map.text, text)});
    }
}

std::size_t replace_occurrences(const TextMap& map, std::string_view key, std::string_view value)
{
    const auto edits = occurrences(map.text, key, value);
    if (!edits.empty()) {
        apply_edits(map, edits);
    }
    return edits.size();
}

void insert_text_elements(pugi::xml_node run, std::string_view text, pugi::xml_node before)
{
    const auto prefix = tag_prefix_of(run);
    std::size_t start = 0;
    while (start < text.size()) {
        const auto stop = std::min(text.find_first_of("\t\n", start), text.size());
        if (stop > start) {
            set_text_of_t(add_element(run, prefix, "t", before), text.substr(start, stop - start));
        }
        start = std::min(text.find_first_not_of("\t\n", stop), text.size());
        if (start > stop) {
            add_symbols(run, prefix, text.substr(stop, start - stop), before);
        }
    }
}

}  // namespace quorvane::docx
