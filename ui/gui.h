// GUI: the contents of the main window. The constructor builds the menu, the two file rows,
// the three command buttons and the log panel once and for all, and binds each button and
// menu entry to its command. The commands come already launched: each activation only starts
// a background task and returns.
//
// Threads: construct on the window's thread. The widget members belong to that thread. The
// operations under "Any thread" go through the window bridge: each is carried out whole on
// the window's thread while the caller waits, and does nothing once `root` is gone.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include "ui/command.h"
#include "ui/log_panel.h"
#include "ui/text_variable.h"
#include "ui/window_bridge.h"

class QGroupBox;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QWidget;

namespace quorvane {

// Room around the text of a command button: its border and its padding, per side.
inline constexpr int kButtonBorder = 2;
inline constexpr int kButtonPaddingX = 1;
inline constexpr int kButtonPaddingY = 1;
// The flat border of the path labels, drawn in their background colour.
inline constexpr int kPathLabelBorder = 5;
// The log panel's frame margins and its document margin.
inline constexpr int kLogMargin = 10;

class GUI {
public:
    // Shows the open-file dialog on the window's thread: the chosen path, or "" on cancel.
    using FileDialog = std::function<QString(QWidget* parent, const QString& title)>;

    // func1..func7: 选择 Word文件, 选择Excel文件, 开始, 清空显示, 退出, 查看说明文档, 生成模板示例.
    GUI(QMainWindow* master, Command func1, Command func2, Command func3, Command func4, Command func5, Command func6,
        Command func7);
    GUI(const GUI&) = delete;
    GUI& operator=(const GUI&) = delete;

    // Any thread.
    void word_change_textshow(const std::string& text);
    void excel_change_textshow(const std::string& text);
    // The path field's whole text; empty when the window is gone.
    std::optional<std::string> read_word_text() const;
    std::optional<std::string> read_excel_text() const;
    // Inserts `text` at the very end of the log, whatever the user's cursor, in one operation.
    // The end comes into view right after it, before the window's thread handles anything
    // asked of it later (see LogPanel).
    void append_log(const std::string& text);
    // append_log without waiting for it: the insertion is queued behind every operation asked
    // before it, so appends and clears keep their order. Texts posted one after another, with
    // no other log operation between them, join one insertion while it waits, and an insertion
    // waits until a repaint interval has passed since the last one, so a fast run costs the
    // window's thread a few insertions a second. wait_for_log() returns once every posted text
    // is inserted (or the window is gone).
    void post_log(const std::string& text);
    void wait_for_log();
    void clear_log();
    // Shows `file_dialog` and waits for the answer; empty when the window is gone.
    std::optional<std::string> ask_open_file(const std::string& title);
    // Destroys `root` and with it every widget; the event loop then ends. Later calls, and
    // every other operation, have no effect.
    void destroy_root();

private:
    // Posted texts that go into the log in one insertion, once.
    struct LogBatch {
        std::string texts;
        bool inserted = false;
    };

    // Ends the batch of posted texts and queues its insertion, so that it comes before the
    // log operation about to be asked and what is posted next comes after it.
    void close_log_batch();
    // Window thread: inserts `batch` unless that was done already.
    void insert_batch(const std::shared_ptr<LogBatch>& batch);
    // Window thread: inserts `batch` now, or once a repaint interval has passed since the
    // last insertion; texts posted meanwhile join it.
    void insert_batch_in_time(const std::shared_ptr<LogBatch>& batch);

    // First, so that it exists before any widget can be reached through it.
    WindowBridge bridge_;
    // The posted texts still waiting for their insertion, which has been queued; null when
    // none waits or the batch was closed.
    std::mutex log_batch_mutex_;
    std::shared_ptr<LogBatch> log_batch_;
    // Window thread only: when the last batch went in.
    QElapsedTimer since_last_insertion_;

public:
    // Window thread only.
    QPointer<QMainWindow> root;
    QMenuBar* menuBar = nullptr;
    QMenu* fileMenu = nullptr;
    QLabel* l1 = nullptr;
    TextVariable word_text;
    QLabel* word_change_window = nullptr;
    QLabel* l2 = nullptr;
    TextVariable excel_text;
    QLabel* excel_change_window = nullptr;
    QPushButton* b2 = nullptr;
    QPushButton* b1 = nullptr;
    QPushButton* Button_Serch = nullptr;
    QPushButton* Button_push = nullptr;
    QPushButton* Button_quit = nullptr;
    QGroupBox* info_label = nullptr;
    LogPanel* info_window = nullptr;
    QString show_str;
    // The real dialog by default; tests put a scripted one here.
    FileDialog file_dialog;
};

}  // namespace quorvane
