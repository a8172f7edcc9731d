/*
 * Searches a template's texts for the keys, reports what filling would not reach, and works out
 * which runs to join so that a split key becomes whole. check_keys() goes key by key through
 * splits, places that are not visited and keys found nowhere, then adds texts that look like keys
 * but match none. mending_joins() starts from the same splits and keeps those that can be joined
 * without sharing a run. Offsets count bytes of UTF-8, within a paragraph's joined text where runs
 * are concerned.
 */
#include "merge/template_check.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string_view>
#include <utility>

#include "merge/invisible_difference.h"
#include "texts/texts.h"

namespace quorvane {
namespace {

// Characters of context shown on each side of a key.
constexpr std::size_t kContextCharacters = 10;
// The longest text between a marker's leading and trailing parts that is still taken as one.
constexpr std::size_t kLongestMarkerMiddle = 40;

bool is_continuation(char byte)
{
    // True for 0x80 to 0xBF, the bytes that follow the first one of a multi-byte character in
    // UTF-8.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::size_t back_characters(std::string_view text, std::size_t at, std::size_t count)
{
    // A character is counted when its first byte is reached, so the result does not fall inside
    // one. Stops early at the start of the text.
    while (at > 0 && count > 0) {
        --at;
        if (!is_continuation(text[at])) {
            --count;
        }
    }
    return at;
}

std::size_t forward_characters(std::string_view text, std::size_t at, std::size_t count)
{
    // Steps over one byte and the continuation bytes after it for each character, and stops early
    // at the end of the text.
    while (at < text.size() && count > 0) {
        ++at;
        while (at < text.size() && is_continuation(text[at])) {
            ++at;
        }
        --count;
    }
    return at;
}

std::string around(std::string_view text, std::size_t start, std::size_t end)
{
    const std::size_t from = back_characters(text, start, kContextCharacters);
    const std::size_t to = forward_characters(text, end, kContextCharacters);
    return std::string(text.substr(from, to - from));
}

// An occurrence of a key in a body paragraph's joined text that spans runs.
struct Split {
    // Counted from 0; a finding reports it plus one.
    std::size_t paragraph;
    std::size_t first_run;
    // Inclusive, and always greater than first_run.
    std::size_t last_run;
    // How many bytes of the last run, from its start, belong to the key.
    std::size_t bytes_of_last;
    // `start` and `end` are offsets in the joined text, with `end` one past the key's last byte.
    std::size_t start;
    std::size_t end;
    bool mendable;
};

bool may_join(const BodyParagraphRuns& paragraph, const std::vector<std::size_t>& starts, std::size_t first,
              std::size_t last, std::size_t end)
{
    // The later runs are measured against this one. Whether it touches the run before it does not
    // matter, as that run takes no part.
    const RunPiece& kept = paragraph.runs[first];
    if (!kept.plain_text) {
        return false;
    }
    for (std::size_t index = first + 1; index <= last; ++index) {
        const RunPiece& moved = paragraph.runs[index];
        // Of the last run just the key's part is compared: if it starts at 12 and the key ends at
        // 15, its first 3 bytes count. A run in the middle lies wholly inside the key.
        const std::size_t length = index == last ? end - starts[index] : moved.text.size();
        if (!moved.plain_text || !moved.touches_previous ||
            !differ_only_invisibly(moved.properties, kept.properties, std::string_view(moved.text).substr(0, length))) {
            return false;
        }
    }
    return true;
}

std::string joined_text(const BodyParagraphRuns& paragraph, std::vector<std::size_t>& starts)
{
    std::string text;
    for (const RunPiece& run : paragraph.runs) {
        // Appends, so `starts` must come in empty. An empty run shares its start with the next
        // one: "ab", "" and "c" give 0, 2, 2.
        starts.push_back(text.size());
        text += run.text;
    }
    return text;
}

std::vector<Split> splits_of(const TemplateTexts& texts, const std::string& key)
{
    std::vector<Split> splits;
    for (std::size_t number = 0; number < texts.body_paragraphs.size(); ++number) {
        const BodyParagraphRuns& paragraph = texts.body_paragraphs[number];
        std::vector<std::size_t> starts;
        const std::string text = joined_text(paragraph, starts);
        // Goes on after the end of a match, so "aa" is found once in "aaa". An empty key would
        // never advance, which is why the callers skip it.
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size())) {
            const std::size_t end = at + key.size();
            const auto run_at = [&](std::size_t offset) {
                // The last run that starts at or before the offset. With starts 0, 2, 2 the offset
                // 2 gives run 2, passing over the empty run 1. The first start is 0, so the
                // subtraction cannot wrap.
                return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) -
                                                starts.begin()) -
                    1;
            };
            const std::size_t first = run_at(at);
            // Asks for the key's last byte, not for `end`, so a key that stops exactly at a run's
            // end does not seem to reach into the next run.
            const std::size_t last = run_at(end - 1);
            if (first != last) {
                // For the key "{{name}}" in the runs "{{na" and "me}} x", the starts are 0 and 4
                // and the end is 8: runs 0 to 1, with 4 bytes in the last.
                splits.push_back(
                    {number, first, last, end - starts[last], at, end, may_join(paragraph, starts, first, last, end)});
            }
        }
    }
    return splits;
}

// The texts the run does not visit, with the name of their place.
std::vector<std::pair<texts::PlaceName, const std::vector<std::string>*>> unvisited(const TemplateTexts& texts)
{
    // The pointers lead into `texts`, which must outlive the result.
    return {{texts::PlaceName::Header, &texts.headers},
            {texts::PlaceName::Footer, &texts.footers},
            {texts::PlaceName::Footnote, &texts.footnotes},
            {texts::PlaceName::Endnote, &texts.endnotes},
            {texts::PlaceName::Comment, &texts.comments},
            {texts::PlaceName::TextBox, &texts.text_boxes},
            {texts::PlaceName::NestedTable, &texts.nested_tables},
            {texts::PlaceName::AcrossCellParagraphs, &texts.cell_paragraphs}};
}

bool run_finds(const TemplateTexts& texts, const std::string& key)
{
    // Runs are searched one at a time, so a split key is not found here; check_keys() looks at the
    // splits separately. A body cell is searched as one text.
    for (const BodyParagraphRuns& paragraph : texts.body_paragraphs) {
        for (const RunPiece& run : paragraph.runs) {
            if (run.text.find(key) != std::string::npos) {
                return true;
            }
        }
    }
    return std::any_of(texts.body_cells.begin(), texts.body_cells.end(),
                       [&](const std::string& cell) { return cell.find(key) != std::string::npos; });
}

// The longest beginning, or end, that every key shares, cut at a character boundary.
std::pair<std::string, std::string> shared_ends(const std::vector<std::string>& keys)
{
    // A single key would share the whole of itself and say nothing about how markers look.
    if (keys.size() < 2) {
        return {};
    }
    std::size_t head = keys.front().size();
    std::size_t tail = keys.front().size();
    // Both lengths can only shrink from key to key. "{{name}}" and "{{number}}" leave "{{n" and
    // "}}", so a marker such as "{{city}}" would not be recognised with these keys.
    for (const std::string& key : keys) {
        const std::string& first = keys.front();
        std::size_t same = 0;
        while (same < head && same < key.size() && key[same] == first[same]) {
            ++same;
        }
        head = same;
        same = 0;
        while (same < tail && same < key.size() && key[key.size() - 1 - same] == first[first.size() - 1 - same]) {
            ++same;
        }
        tail = same;
    }
    const std::string& first = keys.front();
    // Backs out of a character cut in half: keys that begin with 名 and 吃 share two bytes of three,
    // and the head goes from 2 to 0.
    while (head > 0 && head < first.size() && is_continuation(first[head])) {
        --head;
    }
    // The tail shrinks until it begins with a character's first byte.
    while (tail > 0 && tail < first.size() && is_continuation(first[first.size() - tail])) {
        --tail;
    }
    return {first.substr(0, head), first.substr(first.size() - tail)};
}

void add_markers(std::string_view text, texts::PlaceName place, std::size_t paragraph,
                 const std::pair<std::string, std::string>& ends, const std::set<std::string_view>& keys,
                 std::set<std::pair<std::string, texts::PlaceName>>& seen, std::vector<Finding>& findings)
{
    const auto& [lead, trail] = ends;
    for (std::size_t at = text.find(lead); at != std::string_view::npos; at = text.find(lead, at + 1)) {
        const std::size_t middle = at + lead.size();
        // Starting one byte later demands at least one byte in between, so "{{}}" is no marker.
        const std::size_t close = text.find(trail, middle + 1);
        // With no trailing part after this point, no later leading part can have one either.
        if (close == std::string_view::npos) {
            return;
        }
        const std::string_view between = text.substr(middle, close - middle);
        // The limit is in bytes. After a refusal the search moves on by one byte, so an inner
        // marker gets its turn: in "{{ab {{cd}}" the first attempt fails on the space and "{{cd}}"
        // is then found at 5.
        if (between.size() > kLongestMarkerMiddle || between.find_first_of(" \t\n") != std::string_view::npos ||
            between.find(lead) != std::string_view::npos) {
            continue;
        }
        const std::string marker(text.substr(at, close + trail.size() - at));
        // A marker is reported once for each kind of place, with the paragraph where it was first
        // met.
        if (!keys.contains(marker) && seen.emplace(marker, place).second) {
            Finding finding{FindingKind::MarkerWithoutColumn, marker};
            finding.place = place;
            finding.paragraph = paragraph;
            finding.text = marker;
            findings.push_back(std::move(finding));
        }
        // The loop adds 1, so the search goes on right behind the marker: for "{{x}}" at 0 this
        // sets 4 and the next search starts at 5.
        at = close + trail.size() - 1;
    }
}

std::vector<Finding> markers_without_column(const TemplateTexts& texts, const std::vector<std::string>& keys)
{
    std::vector<Finding> findings;
    const auto ends = shared_ends(keys);
    // An empty leading or trailing part would match at every position, so both are required.
    if (ends.first.empty() || ends.second.empty()) {
        return findings;
    }
    const std::set<std::string_view> known(keys.begin(), keys.end());
    std::set<std::pair<std::string, texts::PlaceName>> seen;
    for (std::size_t number = 0; number < texts.body_paragraphs.size(); ++number) {
        std::vector<std::size_t> starts;
        // Searching the joined text also finds markers split across runs. Paragraphs are numbered
        // from 1 here; the other places pass 0.
        add_markers(joined_text(texts.body_paragraphs[number], starts), texts::PlaceName::BodyParagraph, number + 1,
                    ends, known, seen, findings);
    }
    for (const std::string& cell : texts.body_cells) {
        add_markers(cell, texts::PlaceName::BodyTable, 0, ends, known, seen, findings);
    }
    for (const auto& [place, placed] : unvisited(texts)) {
        for (const std::string& text : *placed) {
            add_markers(text, place, 0, ends, known, seen, findings);
        }
    }
    return findings;
}

}  // namespace

std::vector<Finding> check_keys(const TemplateTexts& texts, const std::vector<std::string>& keys)
{
    std::vector<Finding> findings;
    for (const std::string& key : keys) {
        if (key.empty()) {
            continue;
        }
        const std::vector<Split> splits = splits_of(texts, key);
        for (const Split& split : splits) {
            Finding finding{FindingKind::SplitKey, key};
            finding.paragraph = split.paragraph + 1;
            finding.mendable = split.mendable;
            std::vector<std::size_t> starts;
            finding.text = around(joined_text(texts.body_paragraphs[split.paragraph], starts), split.start, split.end);
            findings.push_back(std::move(finding));
        }
        bool elsewhere = false;
        // Gives one finding per kind of place, however many of its texts hold the key, and even
        // when the body holds it too.
        for (const auto& [place, placed] : unvisited(texts)) {
            if (std::any_of(placed->begin(), placed->end(),
                            [&](const std::string& text) { return text.find(key) != std::string::npos; })) {
                elsewhere = true;
                Finding finding{FindingKind::KeyNotVisited, key};
                finding.place = place;
                findings.push_back(std::move(finding));
            }
        }
        // The name column is exempt: its value names the output file, so its key need not occur in
        // the document.
        if (splits.empty() && !elsewhere && key != texts::kNameColumn && !run_finds(texts, key)) {
            findings.push_back(Finding{FindingKind::KeyNowhere, key});
        }
    }
    auto markers = markers_without_column(texts, keys);
    findings.insert(findings.end(), markers.begin(), markers.end());
    return findings;
}

std::vector<RunJoin> mending_joins(const TemplateTexts& texts, const std::vector<std::string>& keys)
{
    std::vector<RunJoin> joins;
    const auto shares_a_run = [&](const Split& split) {
        return std::any_of(joins.begin(), joins.end(), [&](const RunJoin& join) {
            // Two inclusive ranges overlap when each starts no later than the other ends: runs 2
            // to 4 and 4 to 5 share run 4. Such joins cannot both be kept, since their run numbers
            // and byte counts were taken from the same unchanged texts.
            return join.paragraph == split.paragraph && join.first_run <= split.last_run &&
                split.first_run <= join.last_run;
        });
    };
    for (const std::string& key : keys) {
        if (key.empty()) {
            continue;
        }
        for (const Split& split : splits_of(texts, key)) {
            // The first split to claim a run wins, so the order of the keys decides between
            // overlapping ones.
            if (split.mendable && !shares_a_run(split)) {
                joins.push_back({split.paragraph, split.first_run, split.last_run, split.bytes_of_last});
            }
        }
    }
    return joins;
}

}  // namespace quorvane
