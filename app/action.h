// Action: the controller. It builds the window with its seven commands and holds every
// command, the run log and the sample generators.
//
// Threads: construct on the window's thread. Every command runs on a background thread of
// its own (each button and menu entry starts it through thread_gui) and reaches the window only through
// GUI's bridged operations, so any thread may call any method here. A failure leaves a
// command by exception; the thread's edge reports it.
#pragma once

#include <string>

#include "merge/template_cache.h"
#include "texts/texts.h"
#include "ui/gui.h"

class QMainWindow;

namespace quorvane {

class Action {
public:
    explicit Action(QMainWindow* master);
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Run log: appends tit + info + "\n" at the end of the log panel in one operation, then
    // scrolls to the end.
    void show_info(const std::string& info, const std::string& tit = texts::kLogPrefix);
    // Logs the sample template's path as composed, then writes the template there.
    void make_word();
    // Writes the sample table; logs nothing.
    void make_excel();
    // Both samples, each followed by its completion line; out_path is made first when missing.
    void make_muban();
    // The instructions text, in one append.
    void open_shuoming();
    // Choosers: ask until a file with the right ending is chosen or the dialog is cancelled.
    // The result is the first dialog's answer.
    std::string func_word();
    std::string func_excel();
    // The batch run over the two path fields; diagnostics to standard output.
    void func_start();
    // Clear: deletes the whole log, then logs the notice.
    void func_push();
    // Exit: destroys the window, which ends the program.
    void func_quit();

    QMainWindow* master;
    GUI gui;
    // Where the samples go: the program folder, unless that is a system folder or may not be
    // written to (samples_folder.h), or a test points it elsewhere.
    std::string out_path;
    // Whether out_path is the program folder; otherwise the completion lines name out_path.
    bool out_path_is_program_folder = true;
    // How the run makes its copies: the environment's QUORVANE_PLAIN, read once here.
    FillWay fill_way;

private:
    struct Chooser;
    std::string choose_file(const Chooser& chooser);
};

}  // namespace quorvane
