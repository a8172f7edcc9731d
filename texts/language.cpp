/*
 * Keeps one process-wide language in an atomic; relaxed order suffices because no other data is
 * published with it.
 */
#include "texts/language.h"

#include <atomic>

namespace quorvane::texts {
namespace {

std::atomic<Language> current{Language::English};

}  // namespace

void set_message_language(Language language)
{
    current.store(language, std::memory_order_relaxed);
}

Language message_language()
{
    return current.load(std::memory_order_relaxed);
}

}  // namespace quorvane::texts
