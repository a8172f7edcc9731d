/*
 * Picks one of two message languages from the system's settings, with English as the answer when
 * nothing points to Chinese.
 */
#include "tools/user_language.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvane::tools {

texts::Language language_of_locale(std::string_view locale)
{
    return locale.starts_with("zh") ? texts::Language::Chinese : texts::Language::English;
}

texts::Language user_language()
{
#ifdef _WIN32
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? texts::Language::Chinese
                                                                    : texts::Language::English;
#else
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable is passed over like an unset one, but a set "C" ends the search with
        // English, even if LANG is "zh_CN.UTF-8".
        if (value != nullptr && *value != '\0') {
            return language_of_locale(value);
        }
    }
    return texts::Language::English;
#endif
}

}  // namespace quorvane::tools
