/*
 * Builds the window's fixed layout once, then lets background threads work on it through bridge_.
 * The constructor ties each command to a button or menu entry, and the text setters, readers,
 * dialog and log operations wrap their work in lambdas that the bridge runs on the window's
 * thread. Posted log text takes a longer path: it gathers in log_batch_ under log_batch_mutex_
 * until a queued insertion puts it in the panel. The other log operations close that batch first,
 * which keeps appends, posts and clears in order.
 */
#include "ui/gui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "texts/texts.h"
#include "ui/file_dialog.h"
#include "ui/fonts.h"
#include "ui/window_position.h"

namespace quorvane {
namespace {

constexpr int kCaptionPoints = 12;
constexpr int kChooseButtonPoints = 14;
constexpr int kCommandButtonPoints = 16;

// The button is also the context object, so the connection and the command it holds go when the
// button is destroyed.
void bind(QPushButton* button, Command command)
{
    QObject::connect(button, &QPushButton::clicked, button, [command = std::move(command)] { command(); });
}

void bind(QAction* action, Command command)
{
    QObject::connect(action, &QAction::triggered, action, [command = std::move(command)] { command(); });
}

QLabel* make_caption(QWidget* parent, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFont(song_font(kCaptionPoints));
    label->setAlignment(Qt::AlignCenter);
    // Measured from the label's own font, so setFont() has to come first.
    label->setFixedSize(text_box(label->font(), 15, 2));
    return label;
}

QLabel* make_path_label(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(plain_text_font());
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { background-color: lightyellow; "
                                        "border: %1px solid lightyellow; }")
                             .arg(kPathLabelBorder));
    // Fixed, so a long path neither widens the label nor moves the rows: it is cut off at
    // both edges and stays centred.
    label->setFixedSize(text_box(label->font(), 60, 1) + QSize(2 * kPathLabelBorder, 2 * kPathLabelBorder));
    return label;
}

// Both %1 markers take the colour and the others take the numbers in ascending order, so "gold"
// gives a 2px outset gold border with 1px padding.
QString button_style(const char* colour)
{
    return QStringLiteral("QPushButton { background-color: %1; border: %2px outset %1; "
                          "padding: %3px %4px; }")
        .arg(QLatin1String(colour))
        .arg(kButtonBorder)
        .arg(kButtonPaddingY)
        .arg(kButtonPaddingX);
}

QPushButton* make_choose_button(QWidget* parent, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setFont(song_font(kChooseButtonPoints));
    button->setStyleSheet(button_style("gold"));
    return button;
}

QPushButton* make_command_button(QWidget* parent, const char* text, const char* colour, QPoint position)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setFont(song_font(kCommandButtonPoints));
    button->setStyleSheet(button_style(colour));
    // Ten characters by one line, plus 2 * (2 + 1) = 6 pixels each way for the border and padding
    // on both sides.
    button->setFixedSize(text_box(button->font(), 10, 1) +
                         QSize(2 * (kButtonBorder + kButtonPaddingX), 2 * (kButtonBorder + kButtonPaddingY)));
    button->move(position);
    return button;
}

LogPanel* make_log_panel(QGroupBox* frame)
{
    auto* panel = new LogPanel(frame);
    panel->setFont(plain_text_font());
    panel->setUndoRedoEnabled(false);
    panel->document()->setDocumentMargin(kLogMargin);
    panel->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    panel->setWordWrapMode(QTextOption::WordWrap);
    // Permanently shown, so its width can be counted into the fixed size below and the wrapping
    // width stays the same as the log grows.
    panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame_width = 2 * panel->frameWidth();
    panel->setFixedSize(text_box(panel->font(), 85, 15) +
                        QSize(2 * kLogMargin + frame_width + panel->verticalScrollBar()->sizeHint().width(),
                              2 * kLogMargin + frame_width));
    return panel;
}

}  // namespace

GUI::GUI(QMainWindow* master, Command func1, Command func2, Command func3, Command func4, Command func5, Command func6,
         Command func7)
    : bridge_(master), root(master), file_dialog(open_file_dialog)
{
    root->setWindowTitle(QString::fromUtf8(texts::kWindowTitle));

    menuBar = new QMenuBar(root);
    root->setMenuBar(menuBar);
    fileMenu = menuBar->addMenu(QString::fromUtf8(texts::kFileMenu));
    fileMenu->setTearOffEnabled(false);
    bind(fileMenu->addAction(QString::fromUtf8(texts::kMakeSamplesEntry)), std::move(func7));
    fileMenu->addSeparator();
    bind(fileMenu->addAction(QString::fromUtf8(texts::kShowInstructionsEntry)), std::move(func6));

    // The content area: 700 x 400 below the menu bar, everything placed at fixed spots.
    auto* content = new QWidget(root);
    root->setCentralWidget(content);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The menu bar takes its height out of the window, so it is added to leave the content its
    // full height.
    root->resize(kContentWidth, kContentHeight + menuBar->sizeHint().height());
    root->move(window_position(screen.width(), screen.height()));

    auto* rows = new QWidget(content);
    auto* grid = new QGridLayout(rows);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // The rows take the size of their largest widgets, whenever the layout settles.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // One file row: its caption, then its path field with the label that shows it.
    const auto add_file_row = [&](int row, const char* caption, TextVariable& field, const char* prompt,
                                  QLabel*& caption_label, QLabel*& path_label) {
        caption_label = make_caption(rows, caption);
        grid->addWidget(caption_label, row, 0, Qt::AlignCenter);
        path_label = make_path_label(rows);
        field.bind(path_label);
        grid->addWidget(path_label, row, 1, Qt::AlignCenter);
        field.set(QString::fromUtf8(prompt));
    };
    add_file_row(0, texts::kWordCaption, word_text, texts::kWordPrompt, l1, word_change_window);
    add_file_row(1, texts::kExcelCaption, excel_text, texts::kExcelPrompt, l2, excel_change_window);

    b2 = make_choose_button(rows, texts::kChooseWordButton);
    grid->addWidget(b2, 0, 2, Qt::AlignCenter);
    bind(b2, std::move(func1));
    b1 = make_choose_button(rows, texts::kChooseExcelButton);
    grid->addWidget(b1, 1, 2, Qt::AlignCenter);
    bind(b1, std::move(func2));
    rows->move(0, 0);

    // Outside the grid: they play no part in its row and column sizes.
    Button_Serch = make_command_button(content, texts::kStartButton, "gold", {20, 80});
    bind(Button_Serch, std::move(func3));
    Button_push = make_command_button(content, texts::kClearButton, "gold", {180, 80});
    bind(Button_push, std::move(func4));
    Button_quit = make_command_button(content, texts::kExitButton, "red", {450, 80});
    bind(Button_quit, std::move(func5));

    info_label = new QGroupBox(QString::fromUtf8(texts::kLogFrame), content);
    auto* frame_layout = new QVBoxLayout(info_label);
    frame_layout->setContentsMargins(kLogMargin, kLogMargin, kLogMargin, kLogMargin);
    frame_layout->setSizeConstraint(QLayout::SetFixedSize);
    info_window = make_log_panel(info_label);
    frame_layout->addWidget(info_window);
    info_label->move(20, 120);

    show_str = QString::fromUtf8(texts::kInitialLog);
    // Inserted without append_at_end(), so the view is not scrolled to the end of the initial
    // text.
    info_window->insert_at_end(show_str);
}

void GUI::word_change_textshow(const std::string& text)
{
    bridge_.run([this, text] { word_text.set(QString::fromStdString(text)); });
}

void GUI::excel_change_textshow(const std::string& text)
{
    bridge_.run([this, text] { excel_text.set(QString::fromStdString(text)); });
}

// Reading on the window's thread keeps the value from changing halfway through. An empty string is
// a real answer here, unlike an empty optional.
std::optional<std::string> GUI::read_word_text() const
{
    return bridge_.call([this] { return word_text.get().toStdString(); });
}

std::optional<std::string> GUI::read_excel_text() const
{
    return bridge_.call([this] { return excel_text.get().toStdString(); });
}

// Closing the batch first keeps the order: post "a", append "b", post "c" gives a, b, c. Otherwise
// "a" could still be waiting for its interval when "b" goes in, and "c" could join it.
void GUI::append_log(const std::string& text)
{
    close_log_batch();
    bridge_.run([this, text] { info_window->append_at_end(QString::fromStdString(text)); });
}

// The first text opens a batch and queues its insertion; later ones only extend it, so "a", "b",
// "c" can go in as one "abc". No separator is added, so line breaks must be part of the texts.
void GUI::post_log(const std::string& text)
{
    std::shared_ptr<LogBatch> batch;
    {
        const std::lock_guard lock(log_batch_mutex_);
        if (log_batch_) {
            log_batch_->texts.append(text);
            return;
        }
        log_batch_ = batch = std::make_shared<LogBatch>(LogBatch{text});
    }
    // Called with the mutex released: on the window's thread post() runs the operation directly,
    // and insert_batch() locks the same mutex.
    bridge_.post([this, batch] { insert_batch_in_time(batch); });
}

void GUI::insert_batch_in_time(const std::shared_ptr<LogBatch>& batch)
{
    const qint64 interval = LogPanel::kRepaintIntervalMs;
    // The timer is invalid until the first insertion, which therefore counts as due at once.
    const qint64 since_last = since_last_insertion_.isValid() ? since_last_insertion_.elapsed() : interval;
    if (since_last >= interval) {
        insert_batch(batch);
        return;
    }
    // With an interval of 20 ms and 8 ms elapsed, this waits 12 ms. log_batch_ still points to the
    // batch unless it was closed, so new posts keep joining it. With info_window as context, the
    // call is dropped if the panel is destroyed.
    QTimer::singleShot(static_cast<int>(interval - since_last), info_window, [this, batch] { insert_batch(batch); });
}

// A closed batch can arrive here twice, from its original insertion and from close_log_batch().
// The inserted flag, checked and set under the mutex, makes the second arrival do nothing.
void GUI::insert_batch(const std::shared_ptr<LogBatch>& batch)
{
    std::string texts;
    {
        const std::lock_guard lock(log_batch_mutex_);
        if (batch->inserted) {
            return;
        }
        batch->inserted = true;
        texts = std::move(batch->texts);
        // Cleared only if still current: after a close, a newer batch may be open and must keep
        // collecting.
        if (log_batch_ == batch) {
            log_batch_.reset();
        }
    }
    // The text was moved out under the mutex, so posting threads are not held up while the panel
    // takes it.
    info_window->append_at_end(QString::fromStdString(texts));
    since_last_insertion_.start();
}

// Moving the pointer out leaves log_batch_ null, so the next post opens a new batch. The insertion
// queued here calls insert_batch() directly, skipping the repaint interval, and is queued before
// whatever the caller asks next.
void GUI::close_log_batch()
{
    std::shared_ptr<LogBatch> batch;
    {
        const std::lock_guard lock(log_batch_mutex_);
        batch = std::move(log_batch_);
    }
    if (batch) {
        bridge_.post([this, batch] { insert_batch(batch); });
    }
}

void GUI::wait_for_log()
{
    close_log_batch();
    // The empty operation is a marker: operations run in order, so once it has run, every
    // insertion queued before it has run too.
    bridge_.run([] {});
}

void GUI::clear_log()
{
    // Earlier posted text goes in before the clear and is removed with the rest, instead of
    // turning up afterwards in the emptied panel.
    close_log_batch();
    bridge_.run([this] { info_window->clear_text(); });
}

// The calling thread stays blocked for as long as the dialog is open.
std::optional<std::string> GUI::ask_open_file(const std::string& title)
{
    return bridge_.call(
        [this, title] { return file_dialog(root.data(), QString::fromStdString(title)).toStdString(); });
}

// Deleting the window makes root null, and its destroyed signal ends the bridge. The raw widget
// pointers are not reset, so they must not be used afterwards.
void GUI::destroy_root()
{
    bridge_.run([this] { delete root.data(); });
}

}  // namespace quorvane
