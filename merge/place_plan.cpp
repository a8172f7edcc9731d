#include "merge/place_plan.h"

#include <algorithm>
#include <bitset>
#include <optional>
#include <utility>

#include "formats/utf8.h"
#include "merge/check_and_change.h"

namespace quorvane {
namespace {

// A stand-in is U+E000, the key's index in base 256 as characters U+E100 + digit, and U+E001.
constexpr std::string_view kStandInStart = "\xEE\x80\x80";
constexpr std::string_view kStandInEnd = "\xEE\x80\x81";
constexpr unsigned kFirstDigit = 0xE100;
// The lead byte of every character a stand-in is made of.
constexpr char kStandInLead = '\xEE';

std::string stand_in(std::size_t key)
{
    std::vector<unsigned> digits;
    do {
        digits.push_back(static_cast<unsigned>(key & 0xFF));
        key >>= 8;
    } while (key != 0);
    std::string text(kStandInStart);
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        append_utf8(text, kFirstDigit + *digit);
    }
    text.append(kStandInEnd);
    return text;
}

// The key index of the stand-in at the start of `text` and its length, or nothing.
std::optional<std::pair<std::size_t, std::size_t>> read_stand_in(std::string_view text)
{
    if (!text.starts_with(kStandInStart)) {
        return std::nullopt;
    }
    std::size_t key = 0;
    std::size_t at = kStandInStart.size();
    std::size_t digits = 0;
    while (!text.substr(at).starts_with(kStandInEnd)) {
        const std::optional<char32_t> digit = next_code_point(text, at);
        if (!digit || *digit < kFirstDigit || *digit > kFirstDigit + 0xFF || key > (std::size_t(-1) >> 8)) {
            return std::nullopt;
        }
        key = key << 8 | (*digit - kFirstDigit);
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return std::make_pair(key, at + kStandInEnd.size());
}

// Whether `value`, put in for `key`, changes a place's elements as a stand-in does: text
// only, not empty, with a byte the key does not hold.
bool behaves_like_stand_in(std::string_view value, std::string_view key)
{
    std::bitset<256> key_bytes;
    for (const char c : key) {
        key_bytes.set(static_cast<unsigned char>(c));
    }
    bool new_byte = false;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            return false;
        }
        new_byte = new_byte || !key_bytes.test(byte);
    }
    return new_byte;
}

using Range = std::pair<std::size_t, std::size_t>;

// Replaces every occurrence of `key` in `text` by `value`, scanning from the left as a run or
// a cell does, and keeps `brought`, the sorted ranges of text that values brought in, up to
// date. Gives the number of occurrences, or nothing when one of them touches brought text.
std::optional<std::size_t> replace_outside(std::string& text, std::vector<Range>& brought, std::string_view key,
                                           std::string_view value)
{
    std::string result;
    std::vector<Range> moved;
    moved.reserve(brought.size() + 1);
    std::size_t copied = 0;
    std::size_t count = 0;
    std::size_t next = 0;
    const auto move_ranges_before = [&](std::size_t position) {
        for (; next < brought.size() && brought[next].second <= position; ++next) {
            moved.emplace_back(brought[next].first - copied + result.size(),
                               brought[next].second - copied + result.size());
        }
    };
    for (auto found = text.find(key); found != std::string::npos; found = text.find(key, found + key.size())) {
        move_ranges_before(found);
        if (next < brought.size() && brought[next].first < found + key.size()) {
            return std::nullopt;
        }
        result.append(text, copied, found - copied);
        moved.emplace_back(result.size(), result.size() + value.size());
        result.append(value);
        copied = found + key.size();
        ++count;
    }
    move_ranges_before(text.size());
    result.append(text, copied);
    text = std::move(result);
    brought = std::move(moved);
    return count;
}

struct Taken {
    std::size_t key;
    std::size_t count;
};

// The keys `record` takes on a place whose text is `text`, by check_and_change's own key loop,
// handing each to `take`, which may stop the replay by returning false. False when stopped,
// when a value does not behave like a stand-in or when a key is found in brought text.
// Leaves the place's final text in `text`. replace_outside stands in for Run::replace_all and
// Cell::replace_all, which are the reference: a place's plan is made only when both agree
// on the stand-ins (PlacePlan's constructor), and template_cache_test compares the two ways
// over random places and records.
template <typename Take> bool replay(std::string& text, const ReplaceDict& record, Take&& take)
{
    const KeySet& keys = record.keys();
    std::vector<Range> brought;
    return for_each_key_taken(keys, text, [&](std::size_t index) {
        const std::string_view value = record.value(index);
        if (!behaves_like_stand_in(value, keys[index])) {
            return false;
        }
        const auto count = replace_outside(text, brought, keys[index], value);
        return count && take(Taken{index, *count});
    });
}

// `value` as a main part prints it in element text. pugixml's printing is the reference, which
// template_cache_test holds this to over random values.
void append_escaped(std::string& out, std::string_view value)
{
    std::size_t copied = 0;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char* entity = nullptr;
        switch (value[at]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        default:
            continue;
        }
        out.append(value, copied, at - copied).append(entity);
        copied = at + 1;
    }
    out.append(value, copied);
}

}  // namespace

PlanValues::PlanValues(const ReplaceDict& record) : record_(record), settled_(record.size(), Known::unknown) {}

bool PlanValues::settled(std::size_t index) const
{
    if (settled_[index] == Known::unknown) {
        const std::string_view value = record_.value(index);
        settled_[index] = behaves_like_stand_in(value, record_.key(index)) && !record_.keys().may_meet_a_key(value)
            ? Known::yes
            : Known::no;
    }
    return settled_[index] == Known::yes;
}

PlacePlan::PlacePlan(const PreparedTemplate& source, std::size_t place, const ReplaceDict::Keys& keys)
    : where_(source.places().at(place))
{
    for (const std::string& key : keys->keys()) {
        if (key.find(kStandInLead) != std::string::npos) {
            return;
        }
    }
    std::vector<std::string> stand_ins;
    for (std::size_t key = 0; key < keys->size(); ++key) {
        stand_ins.push_back(stand_in(key));
    }
    const ReplaceDict stand_in_record(keys, stand_ins);

    std::string replayed = where_.text;
    std::vector<std::string> expected_trace;
    const bool replayed_whole = replay(replayed, stand_in_record, [&](const Taken& taken) {
        steps_.push_back({taken.key, taken.count, trace_line((*keys)[taken.key], "")});
        expected_trace.push_back(trace_line((*keys)[taken.key], stand_ins[taken.key]));
        return true;
    });
    if (!replayed_whole) {
        return;
    }
    TemplateCopy copy(source);
    if (!changes_as_replayed(copy, place, stand_in_record, expected_trace, replayed)) {
        return;
    }
    usable_ = cut_at_stand_ins(copy.printed(place), keys->size());
}

bool PlacePlan::changes_as_replayed(TemplateCopy& copy, std::size_t place, const ReplaceDict& stand_in_record,
                                    const std::vector<std::string>& expected_trace, const std::string& replayed) const
{
    // The place changed as the batch run changes it, which must agree with the replay.
    std::vector<std::string> trace;
    const LineSink collect = [&](const std::string& line) { trace.push_back(line); };
    std::string final_text;
    if (where_.kind == PreparedTemplate::PlaceKind::run) {
        Run run = copy.run(place);
        change_run(run, where_.number, stand_in_record, collect);
        final_text = run.text();
    } else {
        Cell cell = copy.cell(place);
        change_cell(cell, where_.number, stand_in_record, collect);
        final_text = cell.text();
    }
    return trace == expected_trace && final_text == replayed;
}

bool PlacePlan::cut_at_stand_ins(const std::string& printed, std::size_t key_count)
{
    std::vector<std::size_t> slots_per_key(key_count, 0);
    std::size_t copied = 0;
    for (auto found = printed.find(kStandInStart); found != std::string::npos;
         found = printed.find(kStandInStart, copied)) {
        const auto stand_in = read_stand_in(std::string_view(printed).substr(found));
        if (!stand_in || stand_in->first >= key_count) {
            return false;
        }
        pieces_.push_back(printed.substr(copied, found - copied));
        slots_.push_back(stand_in->first);
        ++slots_per_key[stand_in->first];
        copied = found + stand_in->second;
    }
    pieces_.push_back(printed.substr(copied));
    // Every stand-in the replay put in must be printed, and nothing else.
    std::size_t slots_expected = 0;
    for (const Step& step : steps_) {
        if (slots_per_key[step.key] != step.count) {
            return false;
        }
        slots_expected += step.count;
    }
    return slots_expected == slots_.size();
}

bool PlacePlan::fill(const PlanValues& values, const LineSink& trace, std::string& out,
                     std::vector<std::size_t>& ends) const
{
    if (!usable_) {
        return false;
    }
    const ReplaceDict& record = values.record();
    const bool settled =
        std::all_of(steps_.begin(), steps_.end(), [&](const Step& step) { return values.settled(step.key); });
    if (!settled && !replays_as_planned(record)) {
        return false;
    }

    std::string line;
    for (const Step& taken : steps_) {
        const std::string_view value = record.value(taken.key);
        line.reserve(taken.trace_head.size() + value.size());
        line.assign(taken.trace_head).append(value);
        trace(line);
    }
    for (const std::size_t key : slots_) {
        append_escaped(out, record.value(key));
        ends.push_back(out.size());
    }
    return true;
}

bool PlacePlan::replays_as_planned(const ReplaceDict& record) const
{
    std::string text = where_.text;
    std::size_t step = 0;
    const bool same_steps = replay(text, record, [&](const Taken& taken) {
        if (step == steps_.size() || steps_[step].key != taken.key || steps_[step].count != taken.count) {
            return false;
        }
        ++step;
        return true;
    });
    return same_steps && step == steps_.size();
}

std::string PlacePlan::trace_line(std::string_view key, std::string_view value) const
{
    return replacement_trace_line(where_.kind, where_.number, key, value);
}

}  // namespace quorvane
