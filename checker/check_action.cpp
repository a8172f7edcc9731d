/*
 * Carries out the commands of the check window: each takes its input from the window or the drop,
 * works on the calling thread and hands its result back to gui as text. The choosers and the drop
 * share one set of endings, setters and messages, so a file is accepted by the same rule either
 * way. A check takes the chosen pair once, at its start, and returns that pair with its findings
 * so that the window can tell whether they still apply. The mend is given the paths of the current
 * pair, not the findings listed.
 */
#include "checker/check_action.h"

#include <exception>

#include "app/thread_gui.h"
#include "merge/check_files.h"
#include "merge/errors.h"
#include "merge/finding_lines.h"
#include "merge/template_mend.h"
#include "texts/check_window_texts.h"
#include "texts/texts.h"

namespace quorvane {
namespace {

// What tells the two file choices apart: the main window's ending and lines for each file.
struct Chooser {
    const char* ending;
    void (CheckGUI::*set_field)(const std::string&);
    const char* accepted;
    const char* cancelled;
    const char* rejected;
};

const Chooser kWordChooser{".docx", &CheckGUI::word_change_textshow, texts::kWordAccepted, texts::kWordCancelled,
                           texts::kWordRejected};
const Chooser kExcelChooser{".xlsx", &CheckGUI::excel_change_textshow, texts::kExcelAccepted, texts::kExcelCancelled,
                            texts::kExcelRejected};

// Case-sensitive, as in the main window: .DOCX and .Docx are turned away.
bool takes(const Chooser& chooser, const std::string& path)
{
    return path.ends_with(chooser.ending);
}

// Asks again only after a wrong ending. An empty answer cannot match an ending, so it passes the
// first test and is then told as a cancelled dialog.
void choose_file(CheckGUI& gui, const Chooser& chooser)
{
    for (;;) {
        const std::optional<std::string> answer = gui.ask_open_file(texts::kDialogTitle);
        if (!answer) {
            // The window is gone: nobody is left to ask or to tell.
            return;
        }
        if (takes(chooser, *answer)) {
            (gui.*chooser.set_field)(*answer);
            gui.show_status(chooser.accepted + *answer);
            return;
        }
        if (answer->empty()) {
            gui.show_status(chooser.cancelled);
            return;
        }
        gui.show_status(chooser.rejected);
    }
}

// An unset mendable counts as no, so a split of unknown state does not enable the mend.
bool mendable_split(const Finding& finding)
{
    return finding.kind == FindingKind::SplitKey && finding.mendable.value_or(false);
}

}  // namespace

// The commands capture this, so the object must stay where it was built: a copy's buttons would
// call the original.
CheckAction::CheckAction(QMainWindow* master)
    : gui(master, launched([this] { func_word(); }), launched([this] { func_excel(); }),
          launched([this] { func_check(); }), launched([this] { func_mend(); }),
          [this](const std::vector<std::string>& paths) { func_drop(paths); })
{
}

void CheckAction::func_word()
{
    choose_file(gui, kWordChooser);
}

void CheckAction::func_excel()
{
    choose_file(gui, kExcelChooser);
}

void CheckAction::func_check()
{
    const std::optional<ChosenFiles> files = gui.chosen_files();
    if (!files) {
        return;
    }
    if (files->word.empty() || files->excel.empty()) {
        gui.show_status(texts::kChooseBothFirst);
        return;
    }
    // Empties the list and disables the mend before the files are read, so old findings do not
    // stand beside a running check.
    gui.begin_check(texts::kChecking);
    std::vector<std::string> lines;
    bool mendable = false;
    try {
        for (const Finding& finding : check_files(files->word, files->excel)) {
            lines.push_back(finding_line(finding, texts::Language::Chinese));
            mendable = mendable || mendable_split(finding);
        }
    } catch (const std::exception& failure) {
        // Where the check itself fails (the table vanished while read, memory ran out), the
        // user reads why here: a window program may have no standard error at all.
        lines = {texts::check_failed_line(failure.what())};
    }
    // Worked out before the placeholder line goes in; afterwards an empty result would be counted
    // as one finding.
    const std::string status = lines.empty() ? texts::kNothingFound : texts::findings_count_line(lines.size());
    if (lines.empty()) {
        lines.push_back(texts::kNothingFound);
    }
    gui.show_findings(*files, lines, mendable, status);
}

void CheckAction::func_mend()
{
    const std::optional<ChosenFiles> files = gui.chosen_files();
    if (!files || files->word.empty() || files->excel.empty()) {
        return;
    }
    gui.show_status(texts::kMending);
    std::string line;
    try {
        const MendOutcome outcome = mend_template(files->word, files->excel, std::nullopt);
        // An empty path is the sign that no copy was written.
        line = outcome.path.empty() ? texts::nothing_to_mend_line(texts::Language::Chinese)
                                    : texts::mended_line(texts::Language::Chinese, outcome.path, outcome.joined);
    } catch (const MendedCopyExistsError&) {
        line = texts::mended_copy_exists_line(mended_path(files->word));
    } catch (const std::exception& failure) {
        line = texts::mend_failed_line(failure.what());
    }
    gui.add_line(line);
}

void CheckAction::func_drop(const std::vector<std::string>& paths)
{
    bool chosen = false;
    for (const std::string& path : paths) {
        // Each path is tried against both endings. Dropping a.docx, b.docx and c.txt leaves b.docx
        // as the template; c.txt brings no message, since the rejection is shown only when no path
        // fits.
        for (const Chooser* chooser : {&kWordChooser, &kExcelChooser}) {
            if (takes(*chooser, path)) {
                (gui.*chooser->set_field)(path);
                gui.show_status(chooser->accepted + path);
                chosen = true;
            }
        }
    }
    if (!chosen) {
        gui.show_status(texts::kDropRejected);
    }
}

}  // namespace quorvane
