/*
 * Checks differ_only_invisibly against a table in which each row holds two lists of run
 * properties, the text they format and the expected answer. The text is part of the input because
 * the same difference can show on Chinese characters and not on Latin ones, or the other way
 * round. One loop runs the whole table, so a new rule needs only a new row.
 */
#include "merge/invisible_difference.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using Properties = std::vector<RunProperty>;

RunProperty fonts(std::vector<std::pair<std::string, std::string>> attributes)
{
    // The third member stays empty here and in the table, so rows differ only by property name and
    // attributes.
    return {"rFonts", std::move(attributes), {}};
}

RunProperty lang(std::vector<std::pair<std::string, std::string>> attributes)
{
    return {"lang", std::move(attributes), {}};
}

TEST(InvisibleDifference, FollowsTheRuleCaseByCase)
{
    struct Case {
        std::string what;
        // An empty list stands for a run without the property, so such a row compares having it
        // with lacking it.
        Properties from;
        Properties to;
        std::string moved;
        bool invisible;
    };
    const RunProperty bold{"b", {}, {}};
    // Font rows work in pairs: eastAsia 宋体 against nothing is invisible over "oo" but visible over
    // "名称", while ascii Arial gives the reverse.
    const std::vector<Case> cases = {
        {"same formatting", {bold}, {bold}, "名称", true},
        {"east-Asian hint over Chinese", {fonts({{"hint", "eastAsia"}})}, {}, "名称", true},
        {"east-Asian hint over ASCII", {fonts({{"hint", "eastAsia"}})}, {}, "oo", true},
        {"east-Asian hint over a curly quote it decides", {fonts({{"hint", "eastAsia"}})}, {}, "“", false},
        {"no proofing", {{"noProof", {}, {}}}, {}, "oo", true},
        {"revision id on a property", {{"b", {{"rsidR", "00A1"}}, {}}}, {bold}, "oo", true},
        {"east-Asian font under Latin text", {fonts({{"eastAsia", "宋体"}})}, {}, "oo", true},
        {"east-Asian font under Chinese text", {fonts({{"eastAsia", "宋体"}})}, {}, "名称", false},
        {"Latin font under Chinese text", {fonts({{"ascii", "Arial"}, {"hAnsi", "Arial"}})}, {}, "名称", true},
        {"Latin font under Latin text", {fonts({{"ascii", "Arial"}})}, {}, "oo", false},
        {"east-Asian language under Chinese text",
         {lang({{"eastAsia", "zh-CN"}})},
         {lang({{"eastAsia", "en-US"}})},
         "名称",
         false},
        {"east-Asian language under Latin text", {lang({{"eastAsia", "zh-CN"}})}, {}, "oo", true},
        {"Latin language under Chinese text", {lang({{"val", "en-US"}})}, {}, "名称", true},
        {"complex-script language under Chinese text", {lang({{"bidi", "ar-SA"}})}, {}, "名称", true},
        {"bold", {bold}, {}, "名称", false},
        {"size", {{"sz", {{"val", "24"}}, {}}}, {{"sz", {{"val", "28"}}, {}}}, "oo", false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(differ_only_invisibly(each.from, each.to, each.moved), each.invisible) << each.what;
        // Swapping the sides must not change the answer, so each row also covers adding what it
        // removes.
        EXPECT_EQ(differ_only_invisibly(each.to, each.from, each.moved), each.invisible) << each.what;
    }
}

}  // namespace
}  // namespace quorvane
