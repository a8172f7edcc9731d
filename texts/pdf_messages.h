// The failure descriptions of making PDFs: the converter (LibreOffice) missing, failing to
// start, ending without a whole PDF; the private copies and folders it works in. Each in the
// process's message language (texts/language.h); a file's path first where one is named. Any
// thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "texts/messages.h"

namespace quorvane::texts {

// The driver's PDF options given wrongly.
std::string converter_option_needs_program();
std::string timeout_option_needs_seconds();
std::string timeout_option_out_of_range(std::string_view given, long long most);
std::string pdf_options_together();
std::string pdf_options_with_check_or_mend();
std::string converter_options_without_pdf();

// What is wrong with a file a converter wrote as a PDF.
enum class PdfFault { Empty, NoPdfHeader, CutShort, NoPage };

// The fault in words that follow "the PDF it wrote": "does not end with %%EOF: it was cut short".
std::string pdf_fault_text(PdfFault fault);

// How a converter's process ended, as the start of a cause.
std::string converter_exited(int status);
std::string converter_killed(int signal);
std::string converter_timed_out(long long seconds);
std::string converter_run_stopped();

// What a converter that ended as `ending` left for one document.
std::string converter_wrote_no_pdf(std::string_view ending);
std::string converter_wrote_bad_pdf(std::string_view ending, PdfFault fault);

// A record whose PDF failed twice; `cause` is what went wrong the second time.
std::string pdf_not_made(std::string_view pdf, std::size_t row, std::string_view cause);
// A record's PDF that would replace a file the run reads or appends to.
std::string pdf_replaces_input(std::string_view pdf, std::size_t row, InputRole role, std::string_view input);

// No converter: at the path given with --soffice, or anywhere it is looked for.
std::string converter_not_at(std::string_view given);
std::string converter_not_found();
std::string converter_not_started(std::string_view program, std::string_view reason);
// Windows: the job object that ends the converter's processes with the run.
std::string converter_job_not_made(std::string_view program, std::string_view reason);

// The private copies the converters read, and the folder they are in.
std::string template_not_copied(std::string_view template_path, std::string_view folder, std::string_view reason);
std::string document_not_copied(std::string_view document, std::string_view folder, std::string_view reason);
std::string temporary_folder_unknown(std::string_view reason);
std::string temporary_folder_closed();
std::string temporary_folder_not_made(std::string_view folder, std::string_view reason);

}  // namespace quorvane::texts
