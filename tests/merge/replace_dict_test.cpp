/*
 * Checks that a record gives back the values it was built from, whichever way they are stored. A
 * record pairs a shared key set with values that lie in a text shared between records, in its own
 * text, or in both, each found by a span of offset and length. The tests build records from spans,
 * value lists and pairs, then read them back in key order through one helper. They also check that
 * copies outlive the list they came from.
 */
#include "merge/replace_dict.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

using Span = ReplaceDict::Span;

std::vector<std::string> values_of(const ReplaceDict& record)
{
    std::vector<std::string> values;
    for (std::size_t index = 0; index < record.size(); ++index) {
        values.emplace_back(record.value(index));
    }
    return values;
}

// Records over these keys take four values or four spans, in this order, or no spans at all.
const ReplaceDict::Keys kKeys = std::make_shared<const KeySet>(std::vector<std::string>{"k1", "k2", "k3", "k4"});

TEST(ReplaceDict, ValuesLieInTheSharedTextOrInTheRecordsOwn)
{
    // Values stored as a table read stores them: some in a text shared by many records, the
    // rest in the record's own text, which counts on from the shared text's end; with or
    // without a shared text. Each must come back as it went in.
    std::mt19937 random(20261215);
    // The line feed and the lone NUL byte show that a value's length comes from its span and not
    // from a terminator.
    const std::vector<std::string> samples = {"", "甲", "own", "李四\n第二行", std::string(1, '\0'), "300"};
    for (int round = 0; round < 300; ++round) {
        const bool has_shared = round % 3 != 0;
        std::string shared;
        std::string own;
        std::vector<std::string> values;
        // Where each value starts in its text, and whether that text is the shared one.
        std::vector<std::pair<std::size_t, bool>> starts;
        for (std::size_t key = 0; key < 4; ++key) {
            const std::string& value = samples[random() % samples.size()];
            const bool in_shared = has_shared && random() % 2 == 0;
            std::string& text = in_shared ? shared : own;
            // Up to two dashes before each value leave gaps, so a record that ignored its offsets
            // and read the values end to end would fail.
            text.append(random() % 3, '-');
            starts.emplace_back(text.size(), in_shared);
            text += value;
            values.push_back(value);
        }
        std::vector<Span> spans;
        for (std::size_t key = 0; key < 4; ++key) {
            // This needs a second loop because own offsets start at the final length of the shared
            // text. If shared ends up as "--甲", 5 bytes, a value at 1 in own gets offset 6.
            const std::size_t offset = starts[key].first + (starts[key].second ? 0 : shared.size());
            spans.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(values[key].size())});
        }
        const ReplaceDict record(kKeys, has_shared ? std::make_shared<const std::string>(shared) : nullptr, own, spans);
        ASSERT_EQ(values_of(record), values) << "round " << round;
        EXPECT_EQ(record.find("k2"), values[1]);
    }
}

TEST(ReplaceDict, RecordWithoutSpansHoldsEmptyValues)
{
    const ReplaceDict record(kKeys, nullptr, "", {});
    EXPECT_EQ(record.size(), 4u);
    EXPECT_EQ(values_of(record), (std::vector<std::string>(4)));
    EXPECT_EQ(record.find("k4"), "");
    // A key outside the set gives nullopt, which is different from the empty value of a known key.
    EXPECT_EQ(record.find("k5"), std::nullopt);
}

TEST(ReplaceDict, CopiesHoldTheSameValuesAndKeepTheSharedTextAlive)
{
    auto list = std::make_unique<ReplaceDictList>();
    // "shared text" is 11 bytes long, so {7, 4} is "text" and {11, 1} is the first byte of the
    // record's own "!".
    list->emplace_back(kKeys, std::make_shared<const std::string>("shared text"), "!",
                       std::vector<Span>{{0, 6}, {7, 4}, {11, 1}, {0, 0}});
    list->emplace_back(kKeys, std::vector<std::string>{"", "own", "text", ""});
    list->emplace_back(kKeys, nullptr, "", std::vector<Span>{});
    const ReplaceDict copy = list->front();
    ReplaceDict assigned;
    assigned = (*list)[1];
    ReplaceDictList copies = *list;
    // Destroying the list before the checks means that a copy still pointing into it would read
    // freed memory.
    list.reset();
    EXPECT_EQ(values_of(copy), (std::vector<std::string>{"shared", "text", "!", ""}));
    EXPECT_EQ(values_of(assigned), (std::vector<std::string>{"", "own", "text", ""}));
    EXPECT_EQ(values_of(copies[0]), values_of(copy));
    EXPECT_EQ(values_of(copies[1]), values_of(assigned));
    EXPECT_EQ(values_of(copies[2]), std::vector<std::string>(4));
}

TEST(ReplaceDict, FromValuesAndFromPairsHoldTheirOwnText)
{
    EXPECT_EQ(values_of(ReplaceDict(kKeys, {"a", "", "bc", "d"})), (std::vector<std::string>{"a", "", "bc", "d"}));
    const ReplaceDict record = ReplaceDict::from_pairs({{"x", "1"}, {"y", "2"}, {"x", "3"}});
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record.key(0), "x");
    // The repeated key "x" keeps its first position and takes its last value.
    EXPECT_EQ(values_of(record), (std::vector<std::string>{"3", "2"}));
}

}  // namespace
}  // namespace quorvane
