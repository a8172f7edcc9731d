/*
 * Gives each button and menu entry of the window its work, run as a background command. The
 * constructor wraps the commands with launched(), so a press starts a new thread that calls back
 * into the same Action. The choosers write accepted paths into the window's fields and func_start
 * reads them back from there, so the fields are the only link between choosing and running. Log
 * lines share one format, log_text, whether show_info appends them or the batch run posts them.
 */
#include "app/action.h"

#include <cstdlib>

#include "app/samples_folder.h"
#include "app/standard_streams.h"
#include "app/thread_gui.h"
#include "formats/file_system.h"
#include "merge/batch_run.h"
#include "samples/sample_files.h"

namespace quorvane {

// What tells the two choosers apart.
struct Action::Chooser {
    const char* ending;
    // A pointer to member, so that one loop in choose_file can fill either path field.
    void (GUI::*set_field)(const std::string&);
    const char* accepted;
    const char* cancelled;
    const char* rejected;
};

namespace {

// A line of the log as the log panel shows it.
std::string log_text(const std::string& info, const std::string& tit)
{
    return tit + info + "\n";
}

// The size test must come first: for a text shorter than the ending the subtraction would wrap
// round and compare would throw. A text equal to the ending, such as ".docx" alone, passes.
bool ends_with(const std::string& text, std::string_view ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

// The lambdas capture `this` before out_path and fill_way have their values, so no command may run
// until the constructor is done. run_window_program shows the window and enters the event loop
// only after that.
Action::Action(QMainWindow* master)
    : master(master),
      gui(master, launched([this] { func_word(); }), launched([this] { func_excel(); }),
          launched([this] { func_start(); }), launched([this] { func_push(); }), launched([this] { func_quit(); }),
          launched([this] { open_shuoming(); }), launched([this] { make_muban(); })),
      fill_way(fill_way_named(std::getenv("QUORVANE_PLAIN")))
{
    const SamplesFolder samples = current_samples_folder();
    out_path = samples.path;
    out_path_is_program_folder = samples.is_program_folder;
}

void Action::show_info(const std::string& info, const std::string& tit)
{
    gui.append_log(log_text(info, tit));
}

void Action::make_word()
{
    const std::string path = sample_template_path(out_path);
    // Logged before anything is written, so the line stays when the write fails.
    show_info(path);
    make_folder(out_path);
    write_sample_template(path);
}

void Action::make_excel()
{
    write_sample_table(sample_table_path(out_path));
}

void Action::make_muban()
{
    // Goes first because it makes out_path, which make_excel does not do. An exception from either
    // write ends the command there, before the completion line that belongs to it.
    make_word();
    show_info(out_path_is_program_folder ? texts::kSampleTemplateDone : texts::sample_template_done_in(out_path));
    make_excel();
    show_info(out_path_is_program_folder ? texts::kSampleTableDone : texts::sample_table_done_in(out_path));
}

void Action::open_shuoming()
{
    show_info(texts::kInstructions);
}

std::string Action::func_word()
{
    static const Chooser word{".docx", &GUI::word_change_textshow, texts::kWordAccepted, texts::kWordCancelled,
                              texts::kWordRejected};
    return choose_file(word);
}

std::string Action::func_excel()
{
    static const Chooser excel{".xlsx", &GUI::excel_change_textshow, texts::kExcelAccepted, texts::kExcelCancelled,
                               texts::kExcelRejected};
    return choose_file(excel);
}

// The field gets the accepted answer, the caller the first one: "a.doc" is rejected, "b.docx" is
// then accepted and set in the field, and the result is "a.doc".
std::string Action::choose_file(const Chooser& chooser)
{
    std::optional<std::string> first_answer;
    for (;;) {
        const std::optional<std::string> answer = gui.ask_open_file(texts::kDialogTitle);
        if (!answer) {
            // The window is gone: nobody is left to ask or to tell.
            return first_answer.value_or("");
        }
        if (!first_answer) {
            first_answer = answer;
        }
        // Case-sensitive on purpose: .DOCX and .Docx are turned away.
        if (ends_with(*answer, chooser.ending)) {
            (gui.*chooser.set_field)(*answer);
            show_info(chooser.accepted + *answer);
            return *first_answer;
        }
        // A cancelled dialog gives an empty answer, which is shorter than either ending and so
        // always falls through to here.
        if (answer->empty()) {
            show_info(chooser.cancelled);
            return *first_answer;
        }
        show_info(chooser.rejected);
    }
}

void Action::func_start()
{
    const std::optional<std::string> excel_path = gui.read_excel_text();
    const std::optional<std::string> word_path = gui.read_word_text();
    if (!excel_path || !word_path) {
        return;
    }
    // The run goes on while its log lines are shown; the command ends once they all are, however
    // the run ends.
    try {
        run_batch(*word_path, *excel_path,
                  BatchSinks{write_stdout_line,
                             {},
                             write_stdout_lines,
                             [this](const std::string& line) { gui.post_log(log_text(line, texts::kLogPrefix)); },
                             {},
                             {}},
                  {}, fill_way);
    } catch (...) {
        gui.wait_for_log();
        // Passed on to run_guarded, which writes the description to standard error.
        throw;
    }
    gui.wait_for_log();
}

void Action::func_push()
{
    // Clearing comes first, or the notice would be deleted with the rest.
    gui.clear_log();
    show_info(texts::kClearedNotice);
}

void Action::func_quit()
{
    gui.destroy_root();
}

}  // namespace quorvane
