// The main window as built: widget tree, texts, fonts, colours, sizes, positions, the initial
// log text, and the binding of each button and menu entry to its command (launched as the
// controller launches them, so each activation starts a background task).
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "app/thread_gui.h"
#include "support/zip_fixture.h"
#include "ui/file_dialog.h"
#include "ui/fonts.h"
#include "ui/gui.h"
#include "ui/initial_log_text.h"
#include "ui/window_position.h"

using quorvane::GUI;
using quorvane::launched;
using quorvane::testing::kInitialLog;

namespace {

// Around each test function, and each row of its data, init builds a new window with seven
// recording commands and cleanup takes it down. A slot ending in _data fills the rows for the slot
// it is named after, which mostly looks its widget up by name. An activation travels from a click
// or menu entry through `launched` to a recorder on another thread; that recorder adds to a list
// shared under a mutex and then waits, so the list is touched only with the lock held. Sizes that
// depend on text are computed from font metrics, not written as pixels.
const QColor kLightYellow(255, 255, 224);

// A command or choice button: its colour for background and raised border alike.
QString button_style(const QString& colour)
{
    // Compared character for character with the widget's style sheet, so spacing and the order of
    // the properties count.
    return "QPushButton { background-color: " + colour + "; border: 2px outset " + colour + "; padding: 1px 1px; }";
}

}  // namespace

// One object serves all cases, so whatever init does not renew carries over from one to the next.
// Recorder tasks keep a pointer to it and may still be waiting when their case has ended.
class GuiTest : public QObject {
    Q_OBJECT

private:
    struct Activation {
        int position;
        std::thread::id thread;
    };
    // Guards activations_ and is the lock that second_started_ waits with.
    std::mutex mutex_;
    // In the order in which the tasks started, each with the thread it ran on.
    std::vector<Activation> activations_;
    // Becomes null by itself when the window is deleted elsewhere, as one dialog test does, so
    // cleanup cannot delete it twice.
    QPointer<QMainWindow> root_;
    std::unique_ptr<GUI> gui_;

    std::condition_variable second_started_;

    // Records the activation, then holds its task until a second task has started, so that
    // two activations are seen running at the same time.
    quorvane::Command recorder(int position)
    {
        // `position` is copied because the command runs long after this function has returned.
        return [this, position] {
            std::unique_lock lock(mutex_);
            activations_.push_back({position, std::this_thread::get_id()});
            second_started_.notify_all();
            // Waiting releases the mutex, which lets the second task in. The first sees a count of
            // 1 and sleeps; the second raises it to 2, wakes the first and passes straight
            // through. A lone task gives up after 30 seconds. The count is read again at each
            // wake, so a task that wakes after init has cleared the list goes back to waiting.
            second_started_.wait_for(lock, std::chrono::seconds(30), [this] { return activations_.size() >= 2; });
        };
    }

    // Takes the lock because recorders write from their own threads; the tests call this
    // repeatedly while polling.
    std::size_t activation_count()
    {
        const std::lock_guard lock(mutex_);
        return activations_.size();
    }

    // Acts on the next modal file dialog once it is up.
    void answer_first_dialog(std::function<void(QFileDialog*)> act)
    {
        // Must be set up before the dialog opens, since the opening call does not return until the
        // dialog closes. The timer then fires inside the dialog's own event loop.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, act] {
            // The cast gives null while no modal widget is up, or when it is of another kind, and
            // the timer tries again 10 ms later.
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // The timer is in the middle of its own signal, so it is deleted later and not
                // here. It is stopped before `act` runs, so events handled during `act` cannot
                // start a second answer.
                poll->deleteLater();
                poll->stop();
                act(dialog);
            }
        });
        poll->start(10);
    }

    // A failed QVERIFY leaves only this helper: the failure is recorded, but the calling test goes
    // on.
    void show_root()
    {
        root_->show();
        QVERIFY(QTest::qWaitForWindowExposed(root_));
    }

    QWidget* widget_named(const QString& name)
    {
        // Rebuilt at each call because the widgets are new in each case. An unknown name makes
        // `at` throw std::out_of_range.
        const std::map<QString, QWidget*> widgets{
            {"l1", gui_->l1},
            {"word_change_window", gui_->word_change_window},
            {"l2", gui_->l2},
            {"excel_change_window", gui_->excel_change_window},
            {"b2", gui_->b2},
            {"b1", gui_->b1},
            {"Button_Serch", gui_->Button_Serch},
            {"Button_push", gui_->Button_push},
            {"Button_quit", gui_->Button_quit},
        };
        return widgets.at(name);
    }

    // Gives null for the names of labels, so callers pass only names of buttons.
    QPushButton* button_named(const QString& name) { return qobject_cast<QPushButton*>(widget_named(name)); }

private slots:
    void init()
    {
        {
            // A task of the previous case may still be waiting on the list.
            const std::lock_guard lock(mutex_);
            activations_.clear();
        }
        root_ = new QMainWindow;
        // A recorder's number is its place among the constructor's commands; activations_data
        // expects these numbers. `launched` moves the call off the window's thread.
        gui_ = std::make_unique<GUI>(root_, launched(recorder(1)), launched(recorder(2)), launched(recorder(3)),
                                     launched(recorder(4)), launched(recorder(5)), launched(recorder(6)),
                                     launched(recorder(7)));
    }

    void cleanup()
    {
        // The GUI goes while its window still exists. If the test has already deleted the window,
        // the pointer is null and the delete does nothing.
        gui_.reset();
        delete root_.data();
    }

    void positionFormula_data()
    {
        QTest::addColumn<int>("screen_width");
        QTest::addColumn<int>("screen_height");
        QTest::addColumn<QPoint>("corner");
        // The corner is half of what the 700 x 400 content leaves of the screen: (800 - 700) / 2 =
        // 50 and (600 - 400) / 2 = 100.
        QTest::newRow("800x600") << 800 << 600 << QPoint(50, 100);
        QTest::newRow("801x601 cut toward zero") << 801 << 601 << QPoint(50, 100);
        QTest::newRow("900x700") << 900 << 700 << QPoint(100, 150);
        // (640 - 700) / 2 = -30: a screen narrower than the content puts the corner beyond its
        // left edge, and the value is not raised to 0.
        QTest::newRow("640x480 negative kept") << 640 << 480 << QPoint(-30, 40);
        // (699 - 700) / 2 is minus a half. Cutting toward zero gives 0, where rounding down would
        // give -1.
        QTest::newRow("699x399 minus a half is zero") << 699 << 399 << QPoint(0, 0);
        QTest::newRow("600x300 both negative") << 600 << 300 << QPoint(-50, -50);
    }

    void positionFormula()
    {
        QFETCH(int, screen_width);
        QFETCH(int, screen_height);
        QFETCH(QPoint, corner);
        QCOMPARE(quorvane::window_position(screen_width, screen_height), corner);
    }

    void titleContentSizeAndPosition()
    {
        QCOMPARE(gui_->root.data(), root_.data());
        QCOMPARE(root_->windowTitle(), QStringLiteral("Excel-Quorvane V1.0"));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QPoint expected = quorvane::window_position(screen.width(), screen.height());
        // Read before the window is shown, because a window system may place a shown window
        // elsewhere.
        QCOMPARE(root_->pos(), expected);
        show_root();
        QCOMPARE(root_->centralWidget()->size(), QSize(700, 400));
        // The content starts right below the menu bar, so the bar's height is added to the 400
        // pixels and not taken from them.
        QCOMPARE(root_->centralWidget()->y(), gui_->menuBar->height());
    }

    void fileMenu()
    {
        QCOMPARE(root_->menuBar(), gui_->menuBar);
        QCOMPARE(gui_->menuBar->actions().size(), 1);
        QCOMPARE(gui_->menuBar->actions().front()->menu(), gui_->fileMenu);
        QCOMPARE(gui_->fileMenu->title(), QStringLiteral("文件"));
        QVERIFY(!gui_->fileMenu->isTearOffEnabled());
        const QList<QAction*> entries = gui_->fileMenu->actions();
        // The separator counts as an action, so the two commands sit at 0 and 2; the "menu 0" and
        // "menu 2" rows of activations_data rely on this.
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0]->text(), QStringLiteral("生成模板示例"));
        QVERIFY(entries[1]->isSeparator());
        QCOMPARE(entries[2]->text(), QStringLiteral("查看说明文档"));
        for (QAction* entry : entries) {
            QVERIFY(entry->shortcut().isEmpty());
            QVERIFY(entry->isEnabled());
        }
    }

    void activations_data()
    {
        // Either a name known to widget_named, or "menu" followed by the entry's index among the
        // menu's actions.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("position");
        QTest::newRow("选择 Word文件") << "b2" << 1;
        QTest::newRow("选择Excel文件") << "b1" << 2;
        QTest::newRow("开始") << "Button_Serch" << 3;
        QTest::newRow("清空显示") << "Button_push" << 4;
        QTest::newRow("退出") << "Button_quit" << 5;
        // The menu does not follow the constructor's order: its last entry runs command 6 and its
        // first runs command 7.
        QTest::newRow("查看说明文档") << "menu 2" << 6;
        QTest::newRow("生成模板示例") << "menu 0" << 7;
    }

    void activations()
    {
        QFETCH(QString, control);
        QFETCH(int, position);
        if (control.startsWith("menu")) {
            // Only the last character is read, so "menu 2" gives index 2 and an index can have
            // just one digit.
            gui_->fileMenu->actions().at(control.back().digitValue())->trigger();
        } else {
            button_named(control)->click();
        }
        // The task starts on another thread at its own pace, so the count is polled, with events
        // handled in between, until it matches or the time runs out.
        QTRY_COMPARE(activation_count(), std::size_t{1});
        // The first task still runs: the event loop did not wait for it, and a second
        // activation starts a second task beside it.
        if (control.startsWith("menu")) {
            gui_->fileMenu->actions().at(control.back().digitValue())->trigger();
        } else {
            button_named(control)->click();
        }
        QTRY_COMPARE(activation_count(), std::size_t{2});
        const std::lock_guard lock(mutex_);
        for (const Activation& activation : activations_) {
            QCOMPARE(activation.position, position);
            QVERIFY(activation.thread != std::this_thread::get_id());
        }
        // The first task was still waiting when the second recorded itself, so both threads were
        // alive at once. An id can be reused only after its thread has ended, so different ids
        // here do mean two threads.
        QVERIFY(activations_[0].thread != activations_[1].thread);
    }

    void fileRowsGrid_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("l1") << "l1" << 0 << 0;
        QTest::newRow("word_change_window") << "word_change_window" << 0 << 1;
        QTest::newRow("b2") << "b2" << 0 << 2;
        QTest::newRow("l2") << "l2" << 1 << 0;
        QTest::newRow("excel_change_window") << "excel_change_window" << 1 << 1;
        QTest::newRow("b1") << "b1" << 1 << 2;
    }

    void fileRowsGrid()
    {
        QFETCH(QString, member);
        QFETCH(int, row);
        QFETCH(int, column);
        QWidget* widget = widget_named(member);
        // The six widgets sit in a container of their own, and that container is a child of the
        // central widget at its top left corner.
        QWidget* rows = widget->parentWidget();
        QCOMPARE(rows->parentWidget(), root_->centralWidget());
        QCOMPARE(rows->pos(), QPoint(0, 0));
        auto* grid = qobject_cast<QGridLayout*>(rows->layout());
        QVERIFY(grid != nullptr);
        QCOMPARE(grid->horizontalSpacing(), 0);
        QCOMPARE(grid->verticalSpacing(), 0);
        QCOMPARE(grid->contentsMargins(), QMargins());
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->columnCount(), 3);
        const int index = grid->indexOf(widget);
        // indexOf gives -1 for a widget outside the layout, and the calls below need a valid
        // index.
        QVERIFY(index >= 0);
        // Row and column start at -1, which no expected value matches, so a position that was
        // never filled in fails.
        int found_row = -1, found_column = -1, row_span = 0, column_span = 0;
        grid->getItemPosition(index, &found_row, &found_column, &row_span, &column_span);
        QCOMPARE(found_row, row);
        QCOMPARE(found_column, column);
        // With an alignment set, the widget keeps its own size inside the cell and is not
        // stretched to fill it.
        QCOMPARE(grid->itemAt(index)->alignment(), Qt::AlignCenter);
    }

    void captions_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("text");
        QTest::newRow("l1") << "l1" << QStringLiteral("Word模板");
        QTest::newRow("l2") << "l2" << QStringLiteral("Excel替换信息表");
    }

    void captions()
    {
        QFETCH(QString, member);
        QFETCH(QString, text);
        auto* caption = qobject_cast<QLabel*>(widget_named(member));
        QCOMPARE(caption->text(), text);
        // This is the family asked for, not the one the system substitutes, so the font need not
        // be installed. An empty list gives an empty string and fails the comparison.
        QCOMPARE(caption->font().families().value(0), QStringLiteral("宋体"));
        QCOMPARE(caption->font().pointSize(), 12);
        QCOMPARE(caption->alignment(), Qt::AlignCenter);
        const QFontMetrics metrics(caption->font());
        // Fifteen zeros wide and two lines high: with a zero of 8 pixels and a line of 16, that is
        // 120 x 32.
        QCOMPARE(caption->size(), QSize(15 * metrics.horizontalAdvance('0'), 2 * metrics.lineSpacing()));
    }

    void pathLabels_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("word") << "word_change_window" << QStringLiteral("请选择 Word 文件路径");
        QTest::newRow("excel") << "excel_change_window" << QStringLiteral("请选择 Excel 文件路径");
    }

    void pathLabels()
    {
        QFETCH(QString, member);
        QFETCH(QString, prompt);
        auto* label = qobject_cast<QLabel*>(widget_named(member));
        // Each label has its own text variable; checking both against the prompt shows that the
        // label displays what the variable holds.
        const quorvane::TextVariable& field = label == gui_->word_change_window ? gui_->word_text : gui_->excel_text;
        QCOMPARE(field.get(), prompt);
        QCOMPARE(label->text(), prompt);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->font(), quorvane::plain_text_font());
        const QFontMetrics metrics(label->font());
        const int border = 5;
        // The border is added on both sides: with a zero of 7 pixels and a line of 15, the label
        // is 60 * 7 + 10 = 430 by 15 + 10 = 25.
        QCOMPARE(label->size(),
                 QSize(60 * metrics.horizontalAdvance('0') + 2 * border, metrics.lineSpacing() + 2 * border));
        // The border and the background share the colour.
        QCOMPARE(label->styleSheet(),
                 QStringLiteral("QLabel { background-color: lightyellow; "
                                "border: 5px solid lightyellow; }"));
    }

    void longPathKeepsTheLabelWidthAndIsCutAtBothEdges()
    {
        QLabel* label = gui_->word_change_window;
        const QSize before = label->size();
        // 149 characters, 120 of them a wide W, against a label 60 zeros wide, so the text cannot
        // fit.
        const QString path = "D:/" + QString(20, QChar(u'长')) + "/" + QString(120, 'W') + ".docx";
        gui_->word_change_textshow(path.toStdString());
        QCOMPARE(gui_->word_text.get(), path);
        QCOMPARE(label->text(), path);
        QCOMPARE(label->size(), before);
        const QImage image = label->grab().toImage();
        const auto column_has_text = [&](int x) {
            for (int y = 0; y < image.height(); ++y) {
                // Any pixel that is not exactly the background counts as text. This works because
                // the border has the same colour and adds no pixels of its own.
                if (image.pixelColor(x, y) != kLightYellow) {
                    return true;
                }
            }
            return false;
        };
        // Centred and wider than the label: text runs past both inner edges, 5 pixels in. The
        // grab has the screen's pixels, 1.5 to a window pixel at 144 DPI.
        const int border = static_cast<int>(std::ceil(5 * image.devicePixelRatio()));
        QVERIFY(column_has_text(border));
        // The last column inside the right border: in an image 500 pixels wide with a border of 5,
        // columns 495 to 499 are border and this reads 494. Rounding the border up, 7.5 to 8,
        // keeps a half-covered column out of the check.
        QVERIFY(column_has_text(image.width() - border - 1));
    }

    void chooseButtons_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("text");
        QTest::newRow("b2") << "b2" << QStringLiteral("选择 Word文件");
        QTest::newRow("b1") << "b1" << QStringLiteral("选择Excel文件");
    }

    void chooseButtons()
    {
        QFETCH(QString, member);
        QFETCH(QString, text);
        // The layout gives the buttons their final size only once the window is shown.
        show_root();
        QPushButton* button = button_named(member);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->font().families().value(0), QStringLiteral("宋体"));
        QCOMPARE(button->font().pointSize(), 14);
        QCOMPARE(button->size(), button->sizeHint());
        QCOMPARE(button->styleSheet(), button_style("gold"));
    }

    void commandButtons_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("开始") << "Button_Serch" << QStringLiteral("开始") << "gold" << QPoint(20, 80);
        QTest::newRow("清空显示") << "Button_push" << QStringLiteral("清空显示") << "gold" << QPoint(180, 80);
        QTest::newRow("退出") << "Button_quit" << QStringLiteral("退出") << "red" << QPoint(450, 80);
    }

    void commandButtons()
    {
        QFETCH(QString, member);
        QFETCH(QString, text);
        QFETCH(QString, background);
        QFETCH(QPoint, position);
        // The window is not shown in this test, so position and size must already hold when the
        // constructor returns.
        QPushButton* button = button_named(member);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->parentWidget(), root_->centralWidget());
        QCOMPARE(button->pos(), position);
        QCOMPARE(button->font().families().value(0), QStringLiteral("宋体"));
        QCOMPARE(button->font().pointSize(), 16);
        const QFontMetrics metrics(button->font());
        // A border of 2 pixels and a padding of 1 on each side.
        const int chrome_x = 2 * (2 + 1);
        const int chrome_y = 2 * (2 + 1);
        // With a zero of 11 pixels and a line of 22, the button is 10 * 11 + 6 = 116 by 22 + 6 =
        // 28.
        QCOMPARE(button->size(),
                 QSize(10 * metrics.horizontalAdvance('0') + chrome_x, metrics.lineSpacing() + chrome_y));
        QCOMPARE(button->styleSheet(), button_style(background));
    }

    void logPanel()
    {
        // A child widget counts as visible only while its window is shown, and the scroll bar's
        // visibility is checked below.
        show_root();
        QGroupBox* frame = gui_->info_label;
        QCOMPARE(frame->title(), QStringLiteral("程序运行信息"));
        QCOMPARE(frame->parentWidget(), root_->centralWidget());
        QCOMPARE(frame->pos(), QPoint(20, 120));
        QCOMPARE(frame->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
        QCOMPARE(frame->size(), frame->sizeHint());

        QPlainTextEdit* panel = gui_->info_window;
        QCOMPARE(panel->parentWidget(), frame);
        QCOMPARE(panel->font(), quorvane::plain_text_font());
        QCOMPARE(panel->document()->documentMargin(), 10.0);
        QCOMPARE(panel->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(panel->wordWrapMode(), QTextOption::WordWrap);
        QCOMPARE(panel->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(panel->verticalScrollBar()->isVisible());
        QScrollBar* scroll = panel->verticalScrollBar();
        // The bar's last pixel column must touch the inside of the panel's frame: in a panel 100
        // wide with a frame of 1, that is column 98.
        QCOMPARE(scroll->mapTo(panel, QPoint(scroll->width() - 1, 0)).x(), panel->width() - 1 - panel->frameWidth());
        // The whole panel, frame and scroll bar with both its arrows included, lies inside the
        // 700 x 400 content area, in every locale the tests run under: a locale may change the
        // fixed-width font the system offers.
        QVERIFY2(frame->geometry().right() < 700, qPrintable(QString::number(frame->geometry().right())));
        QVERIFY2(frame->geometry().bottom() < 400, qPrintable(QString::number(frame->geometry().bottom())));
        // The bar is nested several widgets deep, so its corner is mapped to the central widget
        // before it is compared with the content area.
        const QRect scroll_area(scroll->mapTo(root_->centralWidget(), QPoint(0, 0)), scroll->size());
        QVERIFY(QRect(0, 0, 700, 400).contains(scroll_area));
        QVERIFY(!panel->isReadOnly());
        // 85 characters by 15 lines of text inside the 10-pixel document margin.
        const QFontMetrics metrics(panel->font());
        // The viewport leaves out the frame and the scroll bar; the 20 is the document margin on
        // two sides. With a zero of 7 and a line of 15, it is 615 x 245.
        QCOMPARE(panel->viewport()->size(),
                 QSize(85 * metrics.horizontalAdvance('0') + 20, 15 * metrics.lineSpacing() + 20));
    }

    void initialLogText()
    {
        QCOMPARE(gui_->show_str, kInitialLog);
        QCOMPARE(gui_->info_window->toPlainText(), kInitialLog);
        // Each newline starts a new block, so seven blocks mean six newlines in the text; wrapped
        // lines do not add to the count.
        QCOMPARE(gui_->info_window->document()->blockCount(), 7);
        QCOMPARE(gui_->info_window->verticalScrollBar()->value(), 0);
    }

    void theRealDialogGivesTheChosenPath()
    {
        quorvane::testing::TempDir folder;
        const std::string path = folder.file("合同 v1.final.docx");
        // The file has to exist, because a dialog for existing files does not accept a name that
        // is not there.
        quorvane::testing::write_binary_file(path, "x");
        QString title;
        // Starts at a value other than the expected one, so the check below also shows that the
        // dialog was really answered.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        answer_first_dialog([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            mode = dialog->fileMode();
            dialog->selectFile(QString::fromStdString(path));
            // `accept` is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // Returns only after the callback above has closed the dialog, so the locals it captured
        // by reference are still alive when it runs.
        const QString answer = quorvane::open_file_dialog(root_, QStringLiteral("选择文件"));
        QCOMPARE(answer, QString::fromStdString(path));
        QCOMPARE(title, QStringLiteral("选择文件"));
        QCOMPARE(mode, QFileDialog::ExistingFile);
    }

    void theRealDialogReadsAsCancelledWhenTheWindowGoes()
    {
        // Deletes the parent window while the dialog is open and the call below has not returned;
        // that call must still come back, with an empty path.
        answer_first_dialog([&](QFileDialog*) { delete root_.data(); });
        QCOMPARE(quorvane::open_file_dialog(root_, QStringLiteral("选择文件")), QString());
        QVERIFY(root_.isNull());
    }

    void nothingIsDisabledOrHidden()
    {
        // Without this, isVisible would be false for all of these widgets, whatever their own
        // state.
        show_root();
        const QList<QWidget*> widgets{
            gui_->l1,         gui_->word_change_window, gui_->l2,          gui_->excel_change_window, gui_->b2,
            gui_->b1,         gui_->Button_Serch,       gui_->Button_push, gui_->Button_quit,         gui_->info_label,
            gui_->info_window};
        for (QWidget* widget : widgets) {
            QVERIFY(widget->isVisible());
            QVERIFY(widget->isEnabled());
        }
    }
};

// Supplies a main that creates the QApplication and runs the private slots. The class is declared
// in a .cpp file, so its generated meta-object code has to be included after it.
QTEST_MAIN(GuiTest)
#include "gui_test.moc"
