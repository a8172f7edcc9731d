// Whether a file a converter wrote is a whole PDF, before it is put where a user will open it.
// A converter that is killed, or that gives up half-way, leaves a file that begins well but is
// cut short, or one with no page at all; neither may stand under a record's name. Pure; any
// thread.
#pragma once

#include <optional>
#include <string_view>

#include "texts/pdf_messages.h"

namespace quorvane {

// What is wrong with `bytes` as a PDF; nullopt for a whole PDF: it begins with "%PDF-", ends
// with "%%EOF" (white space may follow) and has at least one page object ("/Type /Page" or
// "/Type/Page", not "/Pages").
std::optional<texts::PdfFault> pdf_fault(std::string_view bytes);

}  // namespace quorvane
