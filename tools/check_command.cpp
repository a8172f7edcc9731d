/*
 * Carries out the check and the mend for options already parsed: paths are made absolute, the
 * merge functions do the work, and the result goes as text to the given stream. The check turns
 * its findings into an exit status, while the mend lets a failure pass to the caller as an
 * exception.
 */
#include "tools/check_command.h"

#include <string>

#include "formats/file_system.h"
#include "merge/check_files.h"
#include "merge/finding_lines.h"
#include "merge/template_mend.h"
#include "texts/language.h"
#include "tools/check_json.h"

namespace quorvane::tools {
namespace {

void put(std::FILE* out, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

int run_check(const CheckOptions& options, std::FILE* out)
{
    const std::vector<Finding> findings =
        check_files(absolute_path(options.template_path), absolute_path(options.table_path));
    // Comes before the format is chosen, so --json prints no empty document either.
    if (findings.empty()) {
        return 0;
    }
    if (options.json) {
        put(out, findings_json(findings));
    } else {
        const texts::Language language = texts::message_language();
        for (const Finding& finding : findings) {
            put(out, finding_line(finding, language) + "\n");
        }
    }
    return run_would_fail(findings) ? 1 : 3;
}

int run_mend(const MendOptions& options, std::FILE* out)
{
    // Without --output the place is left to mend_template.
    const std::optional<std::string> output =
        options.output_path ? std::optional(absolute_path(*options.output_path)) : std::nullopt;
    const MendOutcome outcome =
        mend_template(absolute_path(options.template_path), absolute_path(options.table_path), output);
    const texts::Language language = texts::message_language();
    // An empty path in the outcome selects the nothing-to-mend line.
    put(out,
        (outcome.path.empty() ? texts::nothing_to_mend_line(language)
                              : texts::mended_line(language, outcome.path, outcome.joined)) +
            "\n");
    return 0;
}

}  // namespace quorvane::tools
