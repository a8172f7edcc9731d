// The sample template and the sample replacement table, built from fixed texts. Together
// they go through the batch run unchanged. Any thread may call these; overlapping calls never
// write one file at the same time.
#pragma once

#include <string>
#include <string_view>

#include "formats/docx/document.h"

namespace quorvane {

// Sample file paths: the program folder followed by "//示例word模板.docx" and
// "//示例excel替换信息表.xlsx", used as composed.
std::string sample_template_path(std::string_view program_folder);
std::string sample_table_path(std::string_view program_folder);

// The sample template as a document: a name line, a 2 x 2 table in "Table Grid", a date line
// pushed right by 27 spaces, and a line of markers of other shapes.
DocxDocument build_sample_template();

// Writes the sample template / sample table to `path`, all or nothing, replacing any file.
void write_sample_template(const std::string& path);
void write_sample_table(const std::string& path);

}  // namespace quorvane
