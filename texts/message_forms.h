// The forms every message of the catalogue is built with, in the process's message language:
// for the catalogue's own files (texts/*messages.cpp), not for the code that throws.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "texts/language.h"

namespace quorvane::texts::forms {

inline bool chinese()
{
    return message_language() == Language::Chinese;
}

// The Chinese form or the English one, whichever the process speaks.
inline std::string either(std::string chinese_text, std::string english_text)
{
    return chinese() ? std::move(chinese_text) : std::move(english_text);
}

// “text” in Chinese, "text" in English.
inline std::string quoted(std::string_view text)
{
    return chinese() ? "“" + std::string(text) + "”" : "\"" + std::string(text) + "\"";
}

// "FILE: cause" / "文件：原因".
inline std::string about(std::string_view file, std::string_view chinese_cause, std::string_view english_cause)
{
    std::string text(file);
    text.append(chinese() ? "：" : ": ").append(chinese() ? chinese_cause : english_cause);
    return text;
}

// A reason in brackets after a cause: " (reason)" / "（原因）".
inline std::string bracketed(std::string_view reason)
{
    return chinese() ? "（" + std::string(reason) + "）" : " (" + std::string(reason) + ")";
}

inline std::string number(std::size_t value)
{
    return std::to_string(value);
}

}  // namespace quorvane::texts::forms
