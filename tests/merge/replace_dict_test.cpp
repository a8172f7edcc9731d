#include "merge/replace_dict.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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

const ReplaceDict::Keys kKeys =
    std::make_shared<const KeySet>(std::vector<std::string>{"k1", "k2", "k3", "k4"});

TEST(ReplaceDict, ValuesLieInTheSharedTextOrInTheRecordsOwn)
{
    const auto shared = std::make_shared<const std::string>("甲乙丙");
    // The own text counts on from the shared text's end, at 9.
    const ReplaceDict record(kKeys, shared, "own", std::vector<Span>{{3, 3}, {9, 3}, {0, 0}, {10, 2}});
    EXPECT_EQ(values_of(record), (std::vector<std::string>{"乙", "own", "", "wn"}));
    EXPECT_EQ(record.find("k2"), "own");

    const ReplaceDict own_only(kKeys, nullptr, "abc",
                              std::vector<Span>{{0, 1}, {0, 0}, {1, 2}, {2, 1}});
    EXPECT_EQ(values_of(own_only), (std::vector<std::string>{"a", "", "bc", "c"}));
}

TEST(ReplaceDict, RecordWithoutSpansHoldsEmptyValues)
{
    const ReplaceDict record(kKeys, nullptr, "", {});
    EXPECT_EQ(record.size(), 4u);
    EXPECT_EQ(values_of(record), (std::vector<std::string>(4)));
    EXPECT_EQ(record.find("k4"), "");
    EXPECT_EQ(record.find("k5"), std::nullopt);
}

TEST(ReplaceDict, CopiesHoldTheSameValuesAndKeepTheSharedTextAlive)
{
    auto list = std::make_unique<ReplaceDictList>();
    list->emplace_back(kKeys, std::make_shared<const std::string>("shared text"), "!",
                       std::vector<Span>{{0, 6}, {7, 4}, {11, 1}, {0, 0}});
    list->emplace_back(kKeys, std::vector<std::string>{"", "own", "text", ""});
    list->emplace_back(kKeys, nullptr, "", std::vector<Span>{});
    const ReplaceDict copy = list->front();
    ReplaceDict assigned;
    assigned = (*list)[1];
    ReplaceDictList copies = *list;
    list.reset();
    EXPECT_EQ(values_of(copy), (std::vector<std::string>{"shared", "text", "!", ""}));
    EXPECT_EQ(values_of(assigned), (std::vector<std::string>{"", "own", "text", ""}));
    EXPECT_EQ(values_of(copies[0]), values_of(copy));
    EXPECT_EQ(values_of(copies[1]), values_of(assigned));
    EXPECT_EQ(values_of(copies[2]), std::vector<std::string>(4));
}

TEST(ReplaceDict, FromValuesAndFromPairsHoldTheirOwnText)
{
    EXPECT_EQ(values_of(ReplaceDict(kKeys, {"a", "", "bc", "d"})),
              (std::vector<std::string>{"a", "", "bc", "d"}));
    const ReplaceDict record = ReplaceDict::from_pairs({{"x", "1"}, {"y", "2"}, {"x", "3"}});
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record.key(0), "x");
    EXPECT_EQ(values_of(record), (std::vector<std::string>{"3", "2"}));
}

}  // namespace
}  // namespace quorvane
