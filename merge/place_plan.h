// How one run or cell of a splicable template takes a record, worked out once with stand-in
// values, so that most records fill it by writing their values into the place's printed
// text instead of changing a copy of its elements.
//
// The stand-ins are private-use characters that no key holds. A record fills the place from
// the plan when, replaying the keys on the place's text, it takes the same keys as the
// stand-ins did, each the same number of times and never on text a value brought in, and each
// value it puts in is text only (no tab, line feed or other control character), not empty, and
// holds a byte its key does not. Then changing the elements gives exactly the plan's text with
// the stand-ins replaced by the values: the elements are split and rewritten the same way, and
// a rewritten piece of text can never read as it did before (it gained a byte it cannot have
// lost). Any other record must change the place's elements as usual.
//
// A plan belongs to one template and one set of keys; it must not outlive the template.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "formats/docx/prepared_template.h"
#include "merge/line_sink.h"
#include "merge/replace_dict.h"

namespace quorvane {

// A record's values as plans take them, worked out once for all the places of a copy.
class PlanValues {
public:
    // `record` must outlive this.
    explicit PlanValues(const ReplaceDict& record);

    const ReplaceDict& record() const { return record_; }
    // Whether the value of key `index` goes into any plan without replaying the keys: it
    // behaves like a stand-in and, wherever it stands, can be part of no occurrence of a key,
    // so the keys are found in a place's text as they were around the stand-ins.
    bool settled(std::size_t index) const;

private:
    enum class Known : unsigned char { no, yes, unknown };
    const ReplaceDict& record_;
    mutable std::vector<Known> settled_;
};

class PlacePlan {
public:
    // The plan for place `place` (an index into source.places()) and the record's keys `keys`.
    PlacePlan(const PreparedTemplate& source, std::size_t place, const ReplaceDict::Keys& keys);

    // Whether records can fill the place from the plan at all.
    bool usable() const { return usable_; }

    // The place printed with the stand-ins cut out: the values go between these pieces.
    const std::vector<std::string>& pieces() const { return pieces_; }

    // When the record of `values` (whose keys are the plan's) fills the place from the plan:
    // writes its trace lines to `trace`, appends to `out` the value going after each piece but
    // the last, as printed, with the end of each in `ends`, and returns true. Otherwise returns
    // false and has written nothing.
    bool fill(const PlanValues& values, const LineSink& trace, std::string& out, std::vector<std::size_t>& ends) const;

private:
    // One key taken by the place, in the order taken, and its trace line up to the value.
    struct Step {
        std::size_t key;
        std::size_t count;
        std::string trace_head;
    };

    // The constructor's steps: whether the place's elements, changed by check_and_change with
    // the stand-ins, give the replay's trace and text; then the printed place cut at its
    // stand-ins into pieces_ and slots_, false when they are not the replay's.
    bool changes_as_replayed(TemplateCopy& copy, std::size_t place, const ReplaceDict& stand_in_record,
                             const std::vector<std::string>& expected_trace, const std::string& replayed) const;
    bool cut_at_stand_ins(const std::string& printed, std::size_t key_count);
    // Whether `record`, its keys replayed on the place's text, takes them as the plan does.
    bool replays_as_planned(const ReplaceDict& record) const;
    std::string trace_line(std::string_view key, std::string_view value) const;

    PreparedTemplate::Place where_;
    std::vector<Step> steps_;
    // The printed place is pieces_[0], the value of key slots_[0], pieces_[1], ...
    std::vector<std::string> pieces_;
    std::vector<std::size_t> slots_;
    bool usable_ = false;
};

}  // namespace quorvane
