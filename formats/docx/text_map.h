// The text of a run or of a table cell as a map of segments, and edits applied through it.
// Each segment is one text child of a run (w:t, or a w:tab/w:br/w:cr/w:noBreakHyphen standing
// for one character) or, in a cell, the line feed between two of its paragraphs. An edit
// rewrites only the segments it touches, so unchanged text keeps its own run and formatting.
// Same thread rules as DocxDocument.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::docx {

enum class SegmentKind : unsigned char { Text, Symbol, ParagraphBreak };

struct Segment {
    // The text child; for a paragraph break, the paragraph that follows it.
    pugi::xml_node node;
    std::size_t offset;
    std::size_t length;
    // Index into TextMap::paragraphs of the paragraph holding the segment; for a paragraph
    // break, of the paragraph that follows it.
    std::size_t paragraph;
    SegmentKind kind;
};

struct TextMap {
    // The run or the cell the text belongs to.
    pugi::xml_node container;
    bool is_cell = false;
    // A cell's own paragraphs, in order; empty for a run.
    std::vector<pugi::xml_node> paragraphs;
    std::vector<Segment> segments;
    std::string text;
};

// Replaces the bytes [start, end) of the mapped text by `value`.
struct Edit {
    std::size_t start;
    std::size_t end;
    std::string_view value;
};

// A run's text: w:t as written, w:tab "\t", w:br and w:cr "\n", w:noBreakHyphen "-".
std::string run_text(pugi::xml_node run);
// A cell's text: its own paragraphs' run texts joined by "\n".
std::string cell_text(pugi::xml_node cell);

TextMap map_run(pugi::xml_node run);
TextMap map_cell(pugi::xml_node cell);

// Every occurrence of `key` in `text`, from the left, not overlapping, each to become `value`.
std::vector<Edit> occurrences(std::string_view text, std::string_view key, std::string_view value);

// The one edit that turns `from` into `to`: everything between their common beginning and
// common end, cut at character boundaries.
Edit difference(std::string_view from, std::string_view to);

// Applies `edits` (sorted, not overlapping, in the coordinates of map.text) to the document.
// An inserted value goes where the replaced text began, into that character's run; a pure
// insertion joins the character before it. Segments left empty are removed, runs stay. A
// removed paragraph break joins the paragraphs around it: the first one's properties and
// runs, then the second one's runs, standing where the second one stood. In a place
// without any run (an empty paragraph) a new run is made, formatted like the paragraph mark.
// Invalidates `map`.
void apply_edits(const TextMap& map, const std::vector<Edit>& edits);

// Makes `text` the mapped text with the one edit difference(map.text, text); nothing changes
// when they are equal.
void replace_text(const TextMap& map, std::string_view text);

// Replaces every occurrence of `key` in the mapped text by `value`; returns their number.
std::size_t replace_occurrences(const TextMap& map, std::string_view key, std::string_view value);

// Writes `text` into `run` as w:t, w:tab and w:br elements before `before` (at the end when
// `before` is empty). Each run of tabs and line feeds is held as one element that is written
// out as one w:tab or w:br each; the text functions here read it as those characters.
void insert_text_elements(pugi::xml_node run, std::string_view text, pugi::xml_node before = {});

}  // namespace quorvane::docx
