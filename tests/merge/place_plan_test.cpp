// A place's plan fills it only for records whose values change its elements as the stand-ins
// did; then it gives what changing a copy of the elements gives, trace lines included.
#include "merge/place_plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "merge/check_and_change.h"
#include "support/docx_fixture.h"

namespace quorvane {
namespace {

using testing::paragraph_xml;
using testing::run_xml;
using testing::table_xml;

struct Case {
    const char* name;
    std::string value;
    // True when the plan itself must fill the place, false when it must decline and leave the work
    // to changing the elements.
    bool from_plan;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class PlacePlanValues : public ::testing::TestWithParam<Case> {};

TEST_P(PlacePlanValues, FillLikeChangingTheElementsOrNotAtAll)
{
    // The template has two places, the run in the paragraph and the table cell, whose two runs
    // count as one place. In both, "额oo" follows the name key, so the value "oo金" completes
    // "oo金额oo" there. In the cell the name key is also split between an italic run and a plain
    // one.
    const PreparedTemplate source(
        testing::make_docx(paragraph_xml(run_xml("姓名：oo名称oo额oo，oo名称oo。金额oo金额oo", "<w:b/>")) +
                           table_xml({{paragraph_xml(run_xml("oo名", "<w:i/>") + run_xml("称oo额oo元"))}})),
        "模板.docx");
    ASSERT_TRUE(source.can_splice());
    ASSERT_EQ(source.places().size(), 2u);
    const ReplaceDict record = ReplaceDict::from_pairs({{"oo名称oo", GetParam().value}, {"oo金额oo", "300"}});

    for (std::size_t place = 0; place < source.places().size(); ++place) {
        // The plan is built from the template and the keys alone; the record's values come in only
        // with fill.
        const PlacePlan plan(source, place, record.shared_keys());
        ASSERT_TRUE(plan.usable());
        std::vector<std::string> planned_trace;
        std::string values;
        std::vector<std::size_t> ends;
        const bool filled = plan.fill(
            PlanValues(record), [&](const std::string& line) { planned_trace.push_back(line); }, values, ends);
        EXPECT_EQ(filled, GetParam().from_plan) << "place " << place;
        if (!filled) {
            // A declined fill must leave the trace and both outputs untouched, or a caller that
            // then changes the elements would report lines twice.
            EXPECT_TRUE(planned_trace.empty());
            EXPECT_TRUE(values.empty() && ends.empty());
            continue;
        }
        // Pieces and values alternate, beginning and ending with a piece, so there is one piece
        // more than there are values.
        ASSERT_EQ(ends.size() + 1, plan.pieces().size());
        std::string planned = plan.pieces().front();
        for (std::size_t slot = 0; slot < ends.size(); ++slot) {
            // All values lie end to end in one string and ends holds where each stops. With
            // "李四300" and ends 6 and 9, slot 1 is the three bytes from 6. They are joined to
            // printed XML as they are, so they must already be escaped.
            planned += values.substr(slot == 0 ? 0 : ends[slot - 1], ends[slot] - (slot == 0 ? 0 : ends[slot - 1]));
            planned += plan.pieces()[slot + 1];
        }

        // The expected result comes from a fresh copy for each place, changed element by element.
        TemplateCopy copy(source);
        std::vector<std::string> trace;
        const LineSink collect = [&](const std::string& line) { trace.push_back(line); };
        const auto& where = source.places()[place];
        if (where.kind == PreparedTemplate::PlaceKind::run) {
            // The name is qualified because inside a test body a plain Run finds the member
            // function of GoogleTest's Test class.
            quorvane::Run run = copy.run(place);
            change_run(run, where.number, record, collect);
        } else {
            Cell cell = copy.cell(place);
            change_cell(cell, where.number, record, collect);
        }
        EXPECT_EQ(planned, copy.printed(place)) << "place " << place;
        EXPECT_EQ(planned_trace, trace) << "place " << place;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, PlacePlanValues,
    ::testing::Values(Case{"Chinese", "李四", true}, Case{"OneCharacter", "x", true},
                      Case{"XmlSpecials", "Li & <Si> \"'", true}, Case{"SpacesAtBothEnds", "  李四  ", true},
                      Case{"CouldBeginAKeyButDoesNot", "李o", true}, Case{"Empty", "", false},
                      Case{"Tab", "李\t四", false}, Case{"LineFeed", "李\n四", false},
                      Case{"CarriageReturn", "李\r四", false}, Case{"OnlyTheKeysCharacters", "oo", false},
                      Case{"TheKeyItself", "oo名称oo", false}, Case{"HoldsALaterKey", "付oo金额oo", false},
                      Case{"MakesALaterKeyWithTheTextAfterIt", "oo金", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlacePlan, KeysHoldingTheStandInsCharactersAreNeverPlanned)
{
    // The key is the private-use character U+E000 and the run really contains it, so the plan has
    // to be unusable from construction, and fill must then return false.
    const PreparedTemplate source(testing::make_docx(paragraph_xml(run_xml("甲\xEE\x80\x80乙"))), "模板.docx");
    const ReplaceDict record = ReplaceDict::from_pairs({{"\xEE\x80\x80", "李四"}});
    const PlacePlan plan(source, 0, record.shared_keys());
    EXPECT_FALSE(plan.usable());
    std::string values;
    std::vector<std::size_t> ends;
    EXPECT_FALSE(plan.fill(
        PlanValues(record), [](const std::string&) {}, values, ends));
}

}  // namespace
}  // namespace quorvane
