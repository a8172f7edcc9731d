// The messages a user reads when something is wrong or done: the failure descriptions of the
// core's typed errors (formats/errors.h, merge/errors.h), the driver's usage errors, help and
// summary, and what the window's process writes on standard error. Each is one function that
// takes what the message names and returns it in the process's message language
// (texts/language.h), Chinese or English. A failure description names the file first, then the
// cause: "FILE: cause", "文件：原因". Pure apart from reading that language, so any thread may
// call them. Those of files and of the system are in texts/file_messages.h, those of the
// packages read and written in texts/package_messages.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::texts {

// The driver's command line.
std::string usage_line(std::string_view what_is_wrong);
std::string option_needs_file(std::string_view option);
std::string unknown_option(std::string_view option);
std::string files_missing();
std::string files_too_many();
std::string check_and_mend_together();
std::string option_goes_with(std::string_view option, std::string_view with);
std::string run_options_with_check_or_mend();
std::string batch_help();
std::string log_is_an_input(std::string_view log_path);
std::string swapped_inputs(std::string_view template_path, std::string_view table_path);
std::string no_memory_to_go_on();
// The progress bar's documents a second and time left, after its count.
std::string progress_speed(std::string_view per_second, std::string_view time_left);
// The one line a run at a terminal ends with.
std::string run_summary(std::size_t written, std::string_view folder, double seconds);

// The window's process: a background task that failed without a description, or could not start.
std::string unknown_task_failure();
std::string task_not_started(std::string_view reason);

// What a file system counts a file name's length in.
enum class LengthUnit { Bytes, Utf16Units };

// The table and the names of the outputs.
std::string sheet_not_found(std::string_view file, std::string_view sheet);
std::string name_column_missing(std::string_view file, std::string_view sheet, std::string_view column);
std::string name_refused(std::string_view output, std::string_view name);
std::string name_too_long(std::string_view output, std::size_t row, std::string_view name, std::size_t length,
                          LengthUnit unit, std::size_t longest);

// What an input is to the run.
enum class InputRole { Template, Table, Log };
// "the log" / "运行记录".
std::string input_role_name(InputRole role);

// A table or an output the run refuses.
std::string table_too_large(std::string_view file, std::string_view sheet, std::size_t rows, std::size_t keys,
                            std::size_t most);
std::string record_values_too_large();
std::string too_many_key_bytes();
std::string value_refused(std::string_view file, std::string_view sheet, std::string_view cell, std::string_view cause);
std::string value_not_utf8();
std::string value_character_refused(std::string_view character);
std::string value_too_long(std::size_t characters, std::size_t most);
std::string output_replaces_input(std::string_view output, std::size_t row, InputRole role, std::string_view input);
std::string mended_copy_replaces_input(std::string_view target);
std::string mended_copy_exists(std::string_view target);

// How a stop by a signal or the console is said: the cause, then what was written.
enum class StopCause { CtrlC, CtrlBreak, ConsoleClosed, Interrupt, HangUp, Terminate };
std::string stopped(StopCause cause, std::size_t written, std::size_t count);
std::string stopped_before_table(StopCause cause);

}  // namespace quorvane::texts
