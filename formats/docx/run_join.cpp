/*
 * Moves the text of neighbouring runs into the first run of each join, editing through text maps
 * so that the first run keeps its own formatting. Runs are looked up again for each join, since an
 * earlier join in the same paragraph may have removed some.
 */
#include "formats/docx/run_join.h"

#include <algorithm>
#include <string>

#include "formats/docx/text_map.h"
#include "formats/docx/tree.h"

namespace quorvane {

void join_runs(DocxDocument& document, const std::vector<RunJoin>& joins)
{
    // From the end backwards, so that the runs a join removes are never counted by a later one.
    std::vector<RunJoin> ordered = joins;
    std::sort(ordered.begin(), ordered.end(), [](const RunJoin& a, const RunJoin& b) {
        return a.paragraph != b.paragraph ? a.paragraph > b.paragraph : a.first_run > b.first_run;
    });
    const std::vector<Paragraph> paragraphs = document.body_paragraphs();
    for (const RunJoin& join : ordered) {
        const std::vector<Run> runs = paragraphs.at(join.paragraph).runs();
        std::string moved;
        std::vector<pugi::xml_node> emptied;
        // With runs "{{na", "me" and "}} x" and 2 bytes of the last, `moved` becomes "me}}", the
        // last run keeps " x" and the first ends as "{{name}}".
        for (std::size_t index = join.first_run + 1; index <= join.last_run; ++index) {
            const pugi::xml_node run(docx::TreeAccess::node_of(runs.at(index)));
            const std::string text = docx::run_text(run);
            const std::size_t taken = index == join.last_run ? join.bytes_of_last : text.size();
            moved += text.substr(0, taken);
            if (taken == text.size()) {
                emptied.push_back(run);
            } else {
                // Here bytes_of_last must not exceed the length of the last run's text, or substr
                // throws std::out_of_range.
                docx::replace_text(docx::map_run(run), text.substr(taken));
            }
        }
        const pugi::xml_node first(docx::TreeAccess::node_of(runs.at(join.first_run)));
        docx::replace_text(docx::map_run(first), docx::run_text(first) + moved);
        for (const auto run : emptied) {
            docx::remove_element(run);
        }
    }
}

}  // namespace quorvane
