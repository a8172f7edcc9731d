// The language the user reads: Chinese when the user's language is Chinese (on Windows the
// user's interface language; elsewhere the first set of LC_ALL, LC_MESSAGES and LANG), English
// otherwise. Reads the environment; any thread may call it.
#pragma once

#include <string_view>

#include "texts/check_texts.h"

namespace quorvane::tools {

texts::Language user_language();

// The language a locale name such as "zh_CN.UTF-8" or "C" asks for.
texts::Language language_of_locale(std::string_view locale);

}  // namespace quorvane::tools
