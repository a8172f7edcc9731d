// Makes the process speak a message language for as long as it lives, then the one before it:
// tests of texts that follow the language, in one process whose default is English.
#pragma once

#include "texts/language.h"

namespace quorvane::testing {

class SpokenLanguage {
public:
    explicit SpokenLanguage(texts::Language language) : before_(texts::message_language())
    {
        texts::set_message_language(language);
    }
    ~SpokenLanguage() { texts::set_message_language(before_); }
    SpokenLanguage(const SpokenLanguage&) = delete;
    SpokenLanguage& operator=(const SpokenLanguage&) = delete;

private:
    texts::Language before_;
};

}  // namespace quorvane::testing
