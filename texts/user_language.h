// The language the user reads, as a program's start decides it: QUORVANE_LANGUAGE ("zh" or
// "en") when it is set to one of them, so that scripts and tests get one language on every
// system; otherwise Chinese when the user's language is Chinese (on Windows the user's
// interface language; elsewhere the first set of LC_ALL, LC_MESSAGES and LANG), English
// otherwise. Reads the environment: only the programs' main functions call it.
#pragma once

#include <string_view>

#include "texts/language.h"

namespace quorvane::texts {

Language user_language();

// The language a locale name such as "zh_CN.UTF-8" or "C" asks for.
Language language_of_locale(std::string_view locale);

}  // namespace quorvane::texts
