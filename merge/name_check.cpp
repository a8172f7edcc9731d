/*
 * Checks the names of a table before a run, working out each output path with new_word.
 * check_names looks at the records alone and remembers names by their exact and their folded
 * spelling; outputs_in_use asks its two callbacks about files. Both take the records in order and
 * report sheet rows, not indexes. Neither needs the other to have run first.
 */
#include "merge/name_check.h"

#include <map>
#include <optional>

#include "formats/utf8.h"
#include "texts/texts.h"

namespace quorvane {
namespace {

std::size_t utf16_length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto c = next_code_point(text, at);
        if (!c) {
            ++at;
        }
        // A character above U+FFFF takes two units, and a malformed byte counts as one: "a"
        // followed by U+1F600 makes 3.
        units += c && *c > 0xFFFF ? 2 : 1;
    }
    return units;
}

std::string folded(std::string_view name)
{
    std::string lower(name);
    // Folds A to Z only, so "É" and "é" remain different names here.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// The sheet row of record `index`: row 1 holds the keys.
std::size_t row_of(std::size_t index)
{
    return index + 2;
}

// `text` without its first `count` characters.
std::string_view after_characters(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    while (at < text.size() && count > 0) {
        // A malformed byte counts as one character.
        if (!next_code_point(text, at)) {
            ++at;
        }
        --count;
    }
    return text.substr(at);
}

}  // namespace

std::vector<Finding> check_names(std::string_view word_path, const ReplaceDictList& records)
{
    std::vector<Finding> findings;
    std::map<std::string, std::size_t, std::less<>> exact;
    std::map<std::string, std::pair<std::string, std::size_t>> by_case;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const auto name = records[index].find(texts::kNameColumn);
        if (!name) {
            // One record without the column drops the findings gathered so far as well.
            return {};
        }
        const std::size_t row = row_of(index);
        const std::string value(*name);
        // There is no `continue` here: an empty name goes through the checks below too.
        if (value.empty()) {
            findings.push_back(Finding{FindingKind::EmptyName, value, row});
        }
        if (const NameFault fault = name_fault(value); fault != NameFault::None) {
            Finding finding{FindingKind::RefusedName, visible_name(value), row};
            finding.fault = fault;
            findings.push_back(std::move(finding));
            // A refused name is not remembered, so it takes no part in the duplicate checks, and
            // its path is not measured.
            continue;
        }
        if (const auto earlier = exact.find(value); earlier != exact.end()) {
            // Only the first row of a name is remembered, so equal names in rows 2, 3 and 4 are
            // reported as 2 with 3 and 2 with 4.
            findings.push_back(Finding{FindingKind::DuplicateName, value, earlier->second, row});
        } else if (const auto alike = by_case.find(folded(value)); alike != by_case.end()) {
            // The later spelling is not stored: after "Ann", a second "ann" is again a case
            // duplicate of "Ann", not a duplicate of the first "ann".
            Finding finding{FindingKind::CaseDuplicateName, value, alike->second.second, row};
            finding.text = alike->second.first;
            findings.push_back(std::move(finding));
        } else {
            exact.emplace(value, row);
            by_case.emplace(folded(value), std::pair{value, row});
        }
        const std::string output = new_word(word_path, value);
        // A path of 260 units passes, one of 261 is reported.
        if (const std::size_t length = utf16_length(output); length > kLongestUsualPath) {
            Finding finding{FindingKind::LongOutputPath, value, row};
            finding.text = output;
            finding.count = length;
            findings.push_back(std::move(finding));
        }
    }
    return findings;
}

std::vector<Finding> outputs_in_use(std::string_view word_path, const ReplaceDictList& records,
                                    const std::function<bool(const std::string&)>& exists,
                                    const std::function<bool(const std::string&)>& held_open)
{
    std::vector<Finding> findings;
    std::map<std::string, bool> seen;
    const std::string folder = save_word_path(word_path);
    for (std::size_t index = 0; index < records.size(); ++index) {
        const auto name = records[index].find(texts::kNameColumn);
        if (!name || !is_acceptable_name_value(*name)) {
            continue;
        }
        const std::string output = new_word(word_path, *name);
        // Records that share an output path are looked at once, for the first of their rows.
        if (!seen.emplace(output, true).second || !exists(output)) {
            continue;
        }
        // Cutting by length relies on new_word's path beginning with exactly this folder text.
        const std::string file_name = output.substr(folder.size());
        // For "report.docx" these are "~$report.docx", "~$eport.docx", "~$port.docx" and
        // ".~lock.report.docx#".
        const std::string owners[] = {
            folder + "~$" + file_name,
            folder + "~$" + std::string(after_characters(file_name, 1)),
            folder + "~$" + std::string(after_characters(file_name, 2)),
            folder + ".~lock." + file_name + "#",
        };
        // held_open may be an empty function; exists must be callable.
        bool in_use = held_open && held_open(output);
        for (const std::string& owner : owners) {
            in_use = in_use || exists(owner);
        }
        if (in_use) {
            Finding finding{FindingKind::OutputInUse, std::string(*name), row_of(index)};
            finding.text = output;
            findings.push_back(std::move(finding));
        }
    }
    return findings;
}

}  // namespace quorvane
