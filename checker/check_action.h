// CheckAction: the controller of the check window. It builds the window with its commands and
// forwards each to the core: the choice of the two files (the main window's dialog and ending
// rule), the check before a run (merge/check_files.h) listed in Chinese, and the mend of the
// template (merge/template_mend.h).
//
// Threads: construct on the window's thread. The button commands run on background threads of
// their own (thread_gui) and reach the window only through CheckGUI's bridged operations, so
// the window stays responsive while a large table is read. func_drop runs on the window's
// thread, where drops arrive; it only sets the path fields.
#pragma once

#include <string>
#include <vector>

#include "checker/check_gui.h"

class QMainWindow;

namespace quorvane {

class CheckAction {
public:
    explicit CheckAction(QMainWindow* master);
    CheckAction(const CheckAction&) = delete;
    CheckAction& operator=(const CheckAction&) = delete;

    // Choosers: ask until a file with the right ending is chosen or the dialog is cancelled,
    // telling each answer in the status line.
    void func_word();
    void func_excel();
    // Lists the findings of the chosen pair, what would stop the run first, or that there are
    // none; offers the mend when a split may be mended. A failure is listed, never thrown.
    void func_check();
    // Writes the mended template beside the chosen one and lists where, or why not.
    void func_mend();
    // Each dropped .docx becomes the template, each .xlsx the table (the last of each wins).
    void func_drop(const std::vector<std::string>& paths);

    CheckGUI gui;
};

}  // namespace quorvane
