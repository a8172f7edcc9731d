/*
 * Builds the check window and holds its state: the chosen pair in chosen_, the list of findings
 * and whether the mend is offered. The constructor works on the widgets directly; the later
 * operations go through bridge_, with their arguments copied into the task, so that commands on
 * other threads never touch a widget themselves. Choosing a file stores its path and clears the
 * findings, a check clears them again at its start, and its results are shown only if the pair
 * they belong to is still the chosen one.
 */
#include "checker/check_gui.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "texts/check_window_texts.h"
#include "texts/texts.h"
#include "ui/file_dialog.h"
#include "ui/fonts.h"

namespace quorvane {
namespace {

constexpr int kCaptionPoints = 12;
constexpr int kButtonPoints = 14;
// Wide enough for most findings to be read on a line or two (they wrap), narrow enough for the
// window to fit an 800-pixel screen.
constexpr int kListChars = 80;
constexpr int kListLines = 15;

// The button is also the context of the connection, so the stored command is dropped with it. The
// command is called on the window's thread and has to return quickly or start its own thread.
QPushButton* make_button(QWidget* parent, const char* text, Command command)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setFont(song_font(kButtonPoints));
    QObject::connect(button, &QPushButton::clicked, button, [command = std::move(command)] { command(); });
    return button;
}

QLabel* make_caption(QWidget* parent, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFont(song_font(kCaptionPoints));
    return label;
}

QLabel* make_path_label(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(plain_text_font());
    label->setStyleSheet(QStringLiteral("QLabel { background-color: lightyellow; padding: 4px; }"));
    // A long path is cut off rather than widening the window; the status line shows it whole
    // once chosen.
    label->setMinimumWidth(text_box(label->font(), 40, 1).width());
    // Ignored makes the layout disregard the width of the text, so only the minimum of 40
    // characters set above counts.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace

CheckGUI::CheckGUI(QMainWindow* master, Command choose_word, Command choose_excel, Command check, Command mend,
                   FileDrop::Dropped dropped)
    : bridge_(master), root(master), file_dialog(open_file_dialog)
{
    root->setWindowTitle(QString::fromUtf8(texts::kCheckWindowTitle));
    new FileDrop(root, std::move(dropped));

    auto* content = new QWidget(root);
    root->setCentralWidget(content);
    auto* grid = new QGridLayout(content);

    // Fills one row of the grid and hands the new widgets back through the two pointer references:
    // the call for row 0 sets word_change_window and b2, the one for row 1 excel_change_window and
    // b1.
    const auto add_file_row = [&](int row, const char* caption, TextVariable& field, const char* prompt,
                                  QLabel*& path_label, QPushButton*& button, const char* button_text, Command command) {
        grid->addWidget(make_caption(content, caption), row, 0);
        path_label = make_path_label(content);
        field.bind(path_label);
        field.set(QString::fromUtf8(prompt));
        grid->addWidget(path_label, row, 1);
        button = make_button(content, button_text, std::move(command));
        grid->addWidget(button, row, 2);
    };
    add_file_row(0, texts::kWordCaption, word_text, texts::kWordPrompt, word_change_window, b2,
                 texts::kChooseWordButton, std::move(choose_word));
    add_file_row(1, texts::kExcelCaption, excel_text, texts::kExcelPrompt, excel_change_window, b1,
                 texts::kChooseExcelButton, std::move(choose_excel));

    auto* buttons = new QHBoxLayout;
    Button_check = make_button(content, texts::kCheckButton, std::move(check));
    Button_mend = make_button(content, texts::kMendButton, std::move(mend));
    // Offered only once a check has found a split that a mend joins.
    Button_mend->setEnabled(false);
    buttons->addWidget(Button_check);
    buttons->addWidget(Button_mend);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 3);

    auto* frame = new QGroupBox(QString::fromUtf8(texts::kFindingsFrame), content);
    auto* frame_layout = new QVBoxLayout(frame);
    findings_window = new QListWidget(frame);
    findings_window->setFont(plain_text_font());
    findings_window->setWordWrap(true);
    findings_window->setMinimumSize(text_box(findings_window->font(), kListChars, kListLines));
    frame_layout->addWidget(findings_window);
    grid->addWidget(frame, 3, 0, 1, 3);

    status_label = new QLabel(QString::fromUtf8(texts::kCheckWindowHint), content);
    status_label->setWordWrap(true);
    status_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(status_label, 4, 0, 1, 3);

    // Sized to its contents and centred on the screen: left to the system, a window placed for
    // a first guess of its size grows past the screen's right edge (Windows at 1024 x 768).
    // On a screen too small for it, its top-left corner stays on the screen.
    root->adjustSize();
    if (const QScreen* screen = root->screen()) {
        const QRect available = screen->availableGeometry();
        const QSize size = root->size();
        // With 1024 x 768 available from (0, 0) the centre is (511, 383). A window of 1100 x 600
        // would start at x = 511 - 550 = -39, which max raises to 0, and at y = 383 - 300 = 83.
        root->move(std::max(available.left(), available.center().x() - size.width() / 2),
                   std::max(available.top(), available.center().y() - size.height() / 2));
    }
}

// Must run on the window's thread, inside a bridged task. An empty path is stored as empty while
// the field shows the prompt, so the prompt is never taken for a path. The findings go even when
// the same path is chosen again, as the file may have changed.
void CheckGUI::set_chosen(std::string ChosenFiles::*which, TextVariable& field, const char* prompt,
                          const std::string& path)
{
    chosen_.*which = path;
    field.set(QString::fromStdString(path.empty() ? std::string(prompt) : path));
    clear_findings();
}

void CheckGUI::clear_findings()
{
    findings_window->clear();
    Button_mend->setEnabled(false);
}

void CheckGUI::word_change_textshow(const std::string& path)
{
    bridge_.run([this, path] { set_chosen(&ChosenFiles::word, word_text, texts::kWordPrompt, path); });
}

void CheckGUI::excel_change_textshow(const std::string& path)
{
    bridge_.run([this, path] { set_chosen(&ChosenFiles::excel, excel_text, texts::kExcelPrompt, path); });
}

// Copies both paths in one task, so a choice made meanwhile cannot mix an old path with a new one.
std::optional<ChosenFiles> CheckGUI::chosen_files() const
{
    return bridge_.call([this] { return chosen_; });
}

void CheckGUI::show_status(const std::string& text)
{
    bridge_.run([this, text] { status_label->setText(QString::fromStdString(text)); });
}

void CheckGUI::begin_check(const std::string& status)
{
    // One task does both, so the window never shows the new status over the old findings. The mend
    // stays disabled until results arrive.
    bridge_.run([this, status] {
        clear_findings();
        status_label->setText(QString::fromStdString(status));
    });
}

void CheckGUI::show_findings(const ChosenFiles& checked, const std::vector<std::string>& lines, bool mendable,
                             const std::string& status)
{
    bridge_.run([this, checked, lines, mendable, status] {
        // Drops results that come too late: if a.docx was checked and b.docx chosen meanwhile, the
        // list, the button and the status stay as the new choice left them. The comparison is of
        // paths, so going back to a.docx before the check ends lets its results in.
        if (checked != chosen_) {
            return;
        }
        // Lines may have been added since begin_check, by a mend or by another check of the same
        // pair.
        findings_window->clear();
        for (const std::string& line : lines) {
            findings_window->addItem(QString::fromStdString(line));
        }
        Button_mend->setEnabled(mendable);
        status_label->setText(QString::fromStdString(status));
    });
}

void CheckGUI::add_line(const std::string& line)
{
    bridge_.run([this, line] {
        findings_window->addItem(QString::fromStdString(line));
        findings_window->scrollToBottom();
        // Whatever the mend's outcome, another one needs a new check first.
        Button_mend->setEnabled(false);
        status_label->setText(QString::fromStdString(line));
    });
}

std::optional<std::string> CheckGUI::ask_open_file(const std::string& title)
{
    // The calling thread waits here until the dialog closes, as it needs the answer. The dialog
    // itself runs on the window's thread, through the file_dialog member, so replacing that member
    // replaces the dialog.
    return bridge_.call(
        [this, title] { return file_dialog(root.data(), QString::fromStdString(title)).toStdString(); });
}

}  // namespace quorvane
