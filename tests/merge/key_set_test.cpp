// Finding which keys occur in a text in one pass: the same answer as searching for every key
// on its own, whatever keys overlap, nest or share beginnings and ends. The same for whether a
// text may be part of a key's occurrence wherever it stands.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "merge/key_set.h"

namespace quorvane {
namespace {

// The answer by searching for each key in turn.
std::size_t first_by_search(const std::vector<std::string>& keys, const std::string& text, std::size_t first)
{
    for (std::size_t index = first; index < keys.size(); ++index) {
        if (!keys[index].empty() && text.find(keys[index]) != std::string::npos) {
            return index;
        }
    }
    return keys.size();
}

struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string text;
    std::size_t first;
    std::size_t expected;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Whether some key, laid over `text` at some shift, agrees with it wherever the two overlap.
bool meets_by_trying_every_shift(const std::vector<std::string>& keys, const std::string& text)
{
    const auto size = static_cast<long>(text.size());
    for (const std::string& key : keys) {
        const auto length = static_cast<long>(key.size());
        for (long shift = 1 - length; shift < size; ++shift) {
            if (std::max(0L, shift) >= std::min(size, shift + length)) {
                continue;
            }
            bool agrees = true;
            for (long at = std::max(0L, shift); at < std::min(size, shift + length) && agrees; ++at) {
                agrees = text[static_cast<std::size_t>(at)] == key[static_cast<std::size_t>(at - shift)];
            }
            if (agrees) {
                return true;
            }
        }
    }
    return false;
}

class FirstOccurring : public ::testing::TestWithParam<Case> {};

TEST_P(FirstOccurring, FindsTheFirstKeyFromTheGivenOneThatOccurs)
{
    const Case& c = GetParam();
    const KeySet keys(c.keys);
    EXPECT_EQ(keys.first_occurring(c.text, c.first), c.expected);
    EXPECT_EQ(first_by_search(c.keys, c.text, c.first), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstOccurring,
    ::testing::Values(Case{"NoKeys", {}, "oo名称oo", 0, 0}, Case{"EmptyKeyNeverOccurs", {"", "x"}, "abc", 0, 2},
                      Case{"LaterKeyEarlierInText", {"oo金额oo", "oo名称oo"}, "oo名称oo与oo金额oo", 0, 0},
                      Case{"FromASkipsEarlierKeys", {"oo金额oo", "oo名称oo"}, "oo名称oo与oo金额oo", 1, 1},
                      Case{"KeyInsideAnotherKey", {"abcd", "bc"}, "xabcx", 0, 1},
                      Case{"SuffixFoundThroughFailure", {"abcd", "cde"}, "abcde", 1, 1},
                      Case{"SuffixOfLongerMatch", {"needle", "le"}, "needle", 1, 1},
                      Case{"KeyAtVeryEnd", {"zz"}, "aaazz", 0, 0}, Case{"PartialOnly", {"oo名称oo"}, "oo名称o", 0, 1},
                      Case{"LineFeedInKey", {"a\nb"}, "xa\nby", 0, 0}, Case{"FirstPastTheEnd", {"a"}, "a", 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeySet, AgreesWithSearchingForEachKeyOnRandomKeysAndTexts)
{
    // A small alphabet with a multi-byte character makes overlaps frequent.
    const std::vector<std::string> letters = {"a", "b", "o", "名", "\n"};
    std::mt19937 random(20261215);
    const auto word = [&](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += letters[random() % letters.size()];
        }
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> keys;
        const std::size_t count = 1 + random() % 12;
        while (keys.size() < count) {
            std::string key = word(random() % 5);
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                keys.push_back(key);
            }
        }
        const KeySet set(keys);
        for (int text_round = 0; text_round < 10; ++text_round) {
            const std::string text = word(random() % 30);
            for (std::size_t first = 0; first <= keys.size(); ++first) {
                ASSERT_EQ(set.first_occurring(text, first), first_by_search(keys, text, first))
                    << "text \"" << text << "\" from key " << first;
            }
            ASSERT_EQ(set.any_occurs(text), first_by_search(keys, text, 0) < keys.size());
            ASSERT_EQ(set.may_meet_a_key(text), meets_by_trying_every_shift(keys, text)) << "text \"" << text << "\"";
        }
    }
}

TEST(KeySet, ATextMayMeetAKeyByHoldingItOrOverlappingEitherEnd)
{
    const KeySet keys(std::vector<std::string>{"oo名称oo", "oo金额oo", "字段1"});
    EXPECT_FALSE(keys.may_meet_a_key("李四"));
    EXPECT_FALSE(keys.may_meet_a_key("2000"));
    EXPECT_FALSE(keys.may_meet_a_key(""));
    EXPECT_TRUE(keys.may_meet_a_key("付oo名称oo"));  // holds a key
    EXPECT_TRUE(keys.may_meet_a_key("李o"));  // a key may begin at its end
    EXPECT_TRUE(keys.may_meet_a_key("12000"));  // a key may end at its start
    EXPECT_TRUE(keys.may_meet_a_key("名称"));  // a key may hold it
    EXPECT_TRUE(keys.may_meet_a_key("称oo名"));  // one key may end in it, another begin
}

}  // namespace
}  // namespace quorvane
