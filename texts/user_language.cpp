/*
 * Settles one language for the process from an override variable, else from the platform: the
 * Windows interface language, or elsewhere a locale name judged by its prefix.
 */
#include "texts/user_language.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvane::texts {

Language language_of_locale(std::string_view locale)
{
    return locale.starts_with("zh") ? Language::Chinese : Language::English;
}

Language user_language()
{
    if (const char* asked = std::getenv("QUORVANE_LANGUAGE")) {
        const std::string_view value(asked);
        // Another value, such as "ZH" or "fr", falls through to the system's setting.
        if (value == "zh") {
            return Language::Chinese;
        }
        if (value == "en") {
            return Language::English;
        }
    }
#ifdef _WIN32
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::Chinese : Language::English;
#else
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, so the search goes on to the next.
        if (value != nullptr && *value != '\0') {
            return language_of_locale(value);
        }
    }
    return Language::English;
#endif
}

}  // namespace quorvane::texts
