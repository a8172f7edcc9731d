/*
 * Checks how the language is chosen: from a locale name, from QUORVANE_LANGUAGE and, except on
 * Windows, from the locale variables. Environment cases run inside ScopedEnvironment guards, since
 * user_language() answers from the environment of the moment. Those for the locale variables blank
 * QUORVANE_LANGUAGE first, because it would otherwise decide before them.
 */
#include "texts/user_language.h"

#include <gtest/gtest.h>

#include "support/batch_run_process.h"

namespace quorvane {
namespace {

using texts::Language;

TEST(UserLanguage, ALocaleOfChineseAsksForChinese)
{
    for (const auto& [locale, language] : std::vector<std::pair<std::string, Language>>{
             {"zh_CN.UTF-8", Language::Chinese},
             {"zh_TW.Big5", Language::Chinese},
             {"zh", Language::Chinese},
             {"C", Language::English},
             {"C.UTF-8", Language::English},
             {"en_US.UTF-8", Language::English},
             {"de_DE.UTF-8", Language::English},
             {"", Language::English},
         }) {
        EXPECT_EQ(texts::language_of_locale(locale), language) << locale;
    }
}

// QUORVANE_LANGUAGE decides on every system; a value it does not know leaves the choice to the
// system.
TEST(UserLanguage, QuorvaneLanguageOverridesTheSystem)
{
    // The system's own answer depends on the machine, so it is measured with the variable blank
    // and then expected for fr and for ZH, whose capitals are not recognised. The lambda ends its
    // guard before the loop sets others.
    const texts::Language systems = [] {
        const testing::ScopedEnvironment unset("QUORVANE_LANGUAGE", "");
        return texts::user_language();
    }();
    for (const auto& [value, language] : std::vector<std::pair<std::string, Language>>{
             {"zh", Language::Chinese}, {"en", Language::English}, {"fr", systems}, {"ZH", systems}}) {
        const testing::ScopedEnvironment chosen("QUORVANE_LANGUAGE", value);
        EXPECT_EQ(texts::user_language(), language) << value;
    }
}

#ifndef _WIN32
// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
TEST(UserLanguage, TheFirstSetLocaleVariableDecides)
{
    struct Case {
        std::string all;
        std::string messages;
        std::string lang;
        Language language;
    };
    const testing::ScopedEnvironment unset("QUORVANE_LANGUAGE", "");
    for (const Case& each : std::vector<Case>{
             {"", "", "zh_CN.UTF-8", Language::Chinese},
             {"C.UTF-8", "", "zh_CN.UTF-8", Language::English},
             {"", "zh_CN.UTF-8", "en_US.UTF-8", Language::Chinese},
             {"zh_CN.UTF-8", "C", "C", Language::Chinese},
             {"", "", "", Language::English},
         }) {
        // In the second row C.UTF-8 in LC_ALL ends the search and gives English, although LANG
        // names a Chinese locale.
        const testing::ScopedEnvironment all("LC_ALL", each.all);
        const testing::ScopedEnvironment messages("LC_MESSAGES", each.messages);
        const testing::ScopedEnvironment lang("LANG", each.lang);
        EXPECT_EQ(texts::user_language(), each.language) << each.all << "|" << each.messages << "|" << each.lang;
    }
}
#endif

}  // namespace
}  // namespace quorvane
