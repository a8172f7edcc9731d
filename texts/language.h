// The language of the texts that follow the user: Chinese or English. Messages (failure
// descriptions, usage errors, the driver's help and summary) are spoken in one language for the
// whole process, the one its start chose; the texts that the window and the run log are bound
// to stay Chinese whatever it is.
#pragma once

namespace quorvane::texts {

enum class Language { Chinese, English };

// The language of texts/messages.h for the whole process. English until a program's start sets
// it: each program's main decides once, from the user (texts/user_language.h), before any
// other thread starts, so the core never looks at the environment itself. Any thread may read it.
void set_message_language(Language language);
Language message_language();

}  // namespace quorvane::texts
