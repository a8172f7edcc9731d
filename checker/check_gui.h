// CheckGUI: the contents of the check window. The constructor builds the two file rows (as
// the main window's: caption, path label, choose button), the buttons "检查" and "修复模板",
// the list of findings and a status line, binds each button to its command and lets files be
// dropped onto the window. The commands come already launched, except `dropped`, which the
// window calls on its own thread with the dropped files' paths.
//
// Threads: construct on the window's thread. The widget members belong to that thread. The
// operations under "Any thread" go through the window bridge: each is carried out whole on the
// window's thread while the caller waits, and does nothing once `root` is gone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QString>

#include "checker/file_drop.h"
#include "ui/command.h"
#include "ui/text_variable.h"
#include "ui/window_bridge.h"

class QLabel;
class QListWidget;
class QMainWindow;
class QPushButton;
class QWidget;

namespace quorvane {

// The template and the table as chosen; empty where nothing is chosen yet.
struct ChosenFiles {
    std::string word;
    std::string excel;

    bool operator==(const ChosenFiles&) const = default;
};

class CheckGUI {
public:
    // Shows the open-file dialog on the window's thread: the chosen path, or "" on cancel.
    using FileDialog = std::function<QString(QWidget* parent, const QString& title)>;

    // choose_word, choose_excel, check, mend: the four buttons' commands.
    CheckGUI(QMainWindow* master, Command choose_word, Command choose_excel, Command check, Command mend,
             FileDrop::Dropped dropped);
    CheckGUI(const CheckGUI&) = delete;
    CheckGUI& operator=(const CheckGUI&) = delete;

    // Any thread. A new choice makes the findings of an earlier check stale: they are cleared.
    void word_change_textshow(const std::string& path);
    void excel_change_textshow(const std::string& path);
    std::optional<ChosenFiles> chosen_files() const;
    void show_status(const std::string& text);
    // Clears the findings and withdraws the mend, then shows `status`: a check has begun.
    void begin_check(const std::string& status);
    // Lists `lines` and offers the mend when `mendable`, unless another choice was made since
    // `checked` was read: those findings no longer belong to the files shown.
    void show_findings(const ChosenFiles& checked, const std::vector<std::string>& lines, bool mendable,
                       const std::string& status);
    // Adds `line` at the end of the list and shows it as the status too; the mend is withdrawn.
    void add_line(const std::string& line);
    // Shows `file_dialog` and waits for the answer; empty when the window is gone.
    std::optional<std::string> ask_open_file(const std::string& title);

private:
    // Window thread.
    void set_chosen(std::string ChosenFiles::*which, TextVariable& field, const char* prompt, const std::string& path);
    void clear_findings();

    // First, so that it exists before any widget can be reached through it.
    WindowBridge bridge_;
    ChosenFiles chosen_;

public:
    // Window thread only.
    QPointer<QMainWindow> root;
    TextVariable word_text;
    QLabel* word_change_window = nullptr;
    TextVariable excel_text;
    QLabel* excel_change_window = nullptr;
    QPushButton* b2 = nullptr;
    QPushButton* b1 = nullptr;
    QPushButton* Button_check = nullptr;
    QPushButton* Button_mend = nullptr;
    QListWidget* findings_window = nullptr;
    QLabel* status_label = nullptr;
    // The real dialog by default; tests put a scripted one here.
    FileDialog file_dialog;
};

}  // namespace quorvane
