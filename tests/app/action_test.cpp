// The controller's frame: the run log, Clear, Exit, the binding of the seven commands, and
// the edge of a background task.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "app/action.h"
#include "app/standard_streams.h"
#include "app/thread_gui.h"
#include "formats/errors.h"
#include "off_thread.h"
#include "support/zip_fixture.h"
#include "ui/initial_log_text.h"

using quorvane::Action;
using quorvane::testing::kInitialLog;
using quorvane::testing::run_off_window_thread;

namespace {

// One "#", 50 characters and a line feed; clear() checks that length of 52, so that a hyphen lost
// here is noticed.
const QString kClearedLine = QStringLiteral("#------------------已清空历时信息显示-----------------------\n");

}  // namespace

// Drives a real Action on a real window. Qt Test runs init() and cleanup() around each test and
// each data row, so none sees the log of another. Controller calls mostly go through
// run_off_window_thread, as a background task would make them, while the widgets are read on the
// window's thread.
class ActionTest : public QObject {
    Q_OBJECT

private:
    // Becomes null when the window is destroyed, which is how the exit tests see it go and why
    // cleanup() can delete it in either case.
    QPointer<QMainWindow> root_;
    std::unique_ptr<Action> action_;
    std::atomic<int> dialogs_shown_{0};

    // Reads the widget directly, so it belongs on the window's thread.
    QString log() const { return action_->gui.info_window->toPlainText(); }

    // Scroll positions and key presses need a window that is laid out and exposed, so the tests
    // that use them call this first.
    void show_root()
    {
        root_->show();
        QVERIFY(QTest::qWaitForWindowExposed(root_));
    }

private slots:
    void init()
    {
        root_ = new QMainWindow;
        action_ = std::make_unique<Action>(root_);
        dialogs_shown_ = 0;
        // Replaces the real dialog, which would wait for a user. The empty path it returns stands
        // for a choice called off.
        action_->gui.file_dialog = [this](QWidget*, const QString&) {
            ++dialogs_shown_;
            return QString();
        };
    }

    void cleanup()
    {
        // The controller goes before the window it was built on. After a test that closed the
        // window, root_ is null and the delete does nothing.
        action_.reset();
        delete root_.data();
    }

    void startsWithTheInitialTextOnly() { QCOMPARE(log(), kInitialLog); }

    void showInfo_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("appended");
        QTest::newRow("empty text gives # alone") << QString() << QStringLiteral("#\n");
        QTest::newRow("one line") << QStringLiteral("选定 a.docx") << QStringLiteral("#选定 a.docx\n");
        QTest::newRow("several lines, prefix once")
            << QStringLiteral("第一行\n第二行\n第三行") << QStringLiteral("#第一行\n第二行\n第三行\n");
        QTest::newRow("line feed first") << QStringLiteral("\n内容") << QStringLiteral("#\n内容\n");
        // The closing line feed is added even when the text already ends in one, hence two.
        QTest::newRow("trailing line feed") << QStringLiteral("尾\n") << QStringLiteral("#尾\n\n");
    }

    void showInfo()
    {
        QFETCH(QString, info);
        QFETCH(QString, appended);
        // The helper returns what the body threw, or nothing when it ended normally; the negation
        // asserts that nothing was thrown.
        QVERIFY(!run_off_window_thread([&] { action_->show_info(info.toStdString()); }));
        QCOMPARE(log(), kInitialLog + appended);
        // Straight from the window's thread too.
        action_->show_info(info.toStdString());
        QCOMPARE(log(), kInitialLog + appended + appended);
    }

    void theEndStaysInViewEvenAfterTheUserScrolledUp()
    {
        show_root();
        QScrollBar* scroll = action_->gui.info_window->verticalScrollBar();
        QVERIFY(!run_off_window_thread([&] {
            for (int i = 0; i < 60; ++i) {
                action_->show_info("line " + std::to_string(i));
            }
        }));
        // Without this, the next check would hold trivially at 0 == 0 in a panel with nothing to
        // scroll.
        QVERIFY(scroll->maximum() > 0);
        QCOMPARE(scroll->value(), scroll->maximum());
        scroll->setValue(0);
        QVERIFY(!run_off_window_thread([&] { action_->show_info("latest"); }));
        QCOMPARE(scroll->value(), scroll->maximum());
        QPlainTextEdit* panel = action_->gui.info_window;
        // The log ends in a line feed, so the last block is empty and the newest line is the block
        // before it.
        const QTextBlock last_line = panel->document()->lastBlock().previous();
        QCOMPARE(last_line.text(), QStringLiteral("#latest"));
        // cursorRect() counts from the viewport's top, so 0 to the viewport's height means the
        // line is in view.
        const QRect shown_at = panel->cursorRect(QTextCursor(last_line));
        QVERIFY(shown_at.top() >= 0);
        QVERIFY(shown_at.bottom() <= panel->viewport()->height());
    }

    void typedTextStaysAndTheNextLineGoesToTheEnd()
    {
        show_root();
        QPlainTextEdit* panel = action_->gui.info_window;
        // A cursor made from a document starts at position 0, so the keys typed below go in front
        // of the initial text.
        QTextCursor start(panel->document());
        panel->setTextCursor(start);
        panel->setFocus();
        QTest::keyClicks(panel, "abc");
        QCOMPARE(log(), "abc" + kInitialLog);
        QVERIFY(!run_off_window_thread([&] { action_->show_info("next"); }));
        QCOMPARE(log(), "abc" + kInitialLog + "#next\n");
        // Still right after "abc": a line added at the end must not carry the user's cursor along.
        QCOMPARE(panel->textCursor().position(), 3);
    }

    void clear_data()
    {
        QTest::addColumn<int>("times");
        QTest::newRow("once") << 1;
        QTest::newRow("twice") << 2;
    }

    void clear()
    {
        QFETCH(int, times);
        QVERIFY(!run_off_window_thread([&] {
            // Fills one field and leaves the other at its prompt, to show below that Clear touches
            // neither.
            action_->gui.word_change_textshow("D:/工资/模板.docx");
            action_->show_info("a line before the clear");
            for (int i = 0; i < times; ++i) {
                action_->func_push();
            }
        }));
        QCOMPARE(kClearedLine.size(), 1 + 50 + 1);
        // The same single line after one Clear or two: the second wipes the line the first one
        // left.
        QCOMPARE(log(), kClearedLine);
        QCOMPARE(action_->gui.word_text.get(), QStringLiteral("D:/工资/模板.docx"));
        QCOMPARE(action_->gui.excel_text.get(), QStringLiteral("请选择 Excel 文件路径"));
    }

    void linesFromManyThreadsNeverMix()
    {
        constexpr int kThreads = 8;
        constexpr int kLines = 100;
        const std::string filler(40, 'x');
        std::vector<std::function<void()>> bodies;
        for (int t = 0; t < kThreads; ++t) {
            // `t` is captured by value because the loop variable changes before the bodies run;
            // the rest outlives them.
            bodies.push_back([&, t] {
                for (int l = 0; l < kLines; ++l) {
                    action_->show_info("任务" + std::to_string(t) + " 行" + std::to_string(l) + " " + filler + "\n续" +
                                       std::to_string(t));
                }
            });
        }
        for (const auto& failure : run_off_window_thread(bodies)) {
            QVERIFY(!failure);
        }
        QString text = log();
        QVERIFY(text.startsWith(kInitialLog));
        const QStringList lines = text.mid(kInitialLog.size()).split('\n');
        // 8 threads with 100 texts of two lines make 1600 lines, and the split adds an empty piece
        // after the last line feed: 1601.
        QCOMPARE(lines.size(), 2 * kThreads * kLines + 1);
        QVERIFY(lines.back().isEmpty());
        std::vector<int> next_line(kThreads, 0);
        // One digit is enough for the thread number while kThreads is at most 10.
        const QRegularExpression first(QStringLiteral("^#任务(\\d) 行(\\d+) x{40}$"));
        for (int i = 0; i + 1 < lines.size(); i += 2) {
            const QRegularExpressionMatch match = first.match(lines[i]);
            QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
            const int t = match.captured(1).toInt();
            // Each task's lines in its own order, the second line right after its first.
            QCOMPARE(match.captured(2).toInt(), next_line[t]++);
            QCOMPARE(lines[i + 1], QStringLiteral("续") + QString::number(t));
        }
        // Together with the order check in the loop, a count of 100 for each thread means that no
        // text was lost or doubled.
        QVERIFY(std::all_of(next_line.begin(), next_line.end(), [](int n) { return n == kLines; }));
    }

    // Texts posted in quick succession go in together, never after a later Clear, never twice,
    // and all of them by the time wait_for_log() returns.
    void postedTextsJoinAndKeepTheirPlaceAroundClear()
    {
        quorvane::GUI& gui = action_->gui;
        int insertions = 0;
        // Counts the changes that add characters, so a removal alone does not count as an
        // insertion.
        connect(gui.info_window->document(), &QTextDocument::contentsChange, this,
                [&](int, int, int added) { insertions += added > 0 ? 1 : 0; });
        QString expected = kInitialLog;
        for (int line = 0; line < 100; ++line) {
            gui.post_log("甲" + std::to_string(line) + "\n");
            expected += QStringLiteral("甲") + QString::number(line) + '\n';
        }
        gui.wait_for_log();
        QCOMPARE(log(), expected);
        // One insertion for each post would make 100; fewer shows that some texts went in
        // together.
        QVERIFY2(insertions < 100, qPrintable(QString::number(insertions)));

        gui.post_log("乙\n");
        gui.post_log("丙\n");
        // Called without waiting for the log, so the two texts before it may still be pending;
        // they must not turn up afterwards.
        gui.clear_log();
        QCOMPARE(log(), QString());
        gui.post_log("丁\n");
        gui.wait_for_log();
        QCOMPARE(log(), QStringLiteral("丁\n"));
        // Whatever waited for the repaint interval finds its texts in already.
        QTest::qWait(3 * quorvane::LogPanel::kRepaintIntervalMs);
        QCOMPARE(log(), QStringLiteral("丁\n"));
    }

    void exitDestroysTheWindowAndLaterCallsReturnAtOnce()
    {
        // Both start with values that the calls after the exit must overwrite, so a call that
        // never ran cannot pass the checks below.
        std::optional<std::string> field = "unread";
        std::string chosen = "unset";
        QVERIFY(!run_off_window_thread([&] {
            action_->func_quit();
            // The second exit finds the window already on its way out and must return like the
            // other calls.
            action_->func_quit();
            action_->show_info("nobody reads this");
            action_->func_push();
            field = action_->gui.read_word_text();
            chosen = action_->func_word();
            action_->func_start();
        }));
        QVERIFY(root_.isNull());
        QVERIFY(!field.has_value());
        QCOMPARE(chosen, std::string());
        QCOMPARE(dialogs_shown_.load(), 0);
    }

    void buttonsAndMenuEntriesRunTheirCommands()
    {
        show_root();
        action_->gui.Button_push->click();
        // The command may finish after click() returns, so each step polls for its log line before
        // the next click; that also fixes the order of the lines.
        QTRY_COMPARE(log(), kClearedLine);
        action_->gui.b2->click();
        QTRY_COMPARE(log(), kClearedLine + QStringLiteral("#未选择Word文件\n"));
        action_->gui.b1->click();
        QTRY_COMPARE(log(), kClearedLine + QStringLiteral("#未选择Word文件\n#未选择Excel文件\n"));
        action_->gui.fileMenu->actions().at(2)->trigger();
        QTRY_VERIFY(log().endsWith(QStringLiteral("                                  重要的事情说3遍\n\n")));
        // One dialog for each of the two file commands; Clear and the menu entry opened none.
        QCOMPARE(dialogs_shown_.load(), 2);
        action_->gui.Button_quit->click();
        QTRY_VERIFY(root_.isNull());
    }

    void aFailureGoesToStandardErrorAndTheWindowStaysUsable()
    {
#ifdef _WIN32
        QSKIP("standard error is redirected with POSIX descriptors");
#else
        quorvane::testing::TempDir folder;
        const std::string capture = folder.file("stderr.txt");
        std::fflush(stderr);
        // Keeps the original standard error open under a second descriptor while the stream points
        // at the file, so that dup2() can put it back.
        const int saved = dup(fileno(stderr));
        QVERIFY(std::freopen(capture.c_str(), "w", stderr) != nullptr);
        quorvane::thread_gui([] { throw quorvane::FileNotFoundError("D:/无此文件.xlsx: no such file"); });
        // A thrown int carries no message, so a fixed line is expected for it.
        quorvane::thread_gui([] { throw 42; });
        const auto captured = [&] {
            std::fflush(stderr);
            return QString::fromStdString(quorvane::testing::read_binary_file(capture));
        };
        // Looks for each line by itself, since the two tasks may end in either order.
        QTRY_VERIFY(captured().contains(QStringLiteral("D:/无此文件.xlsx: no such file\n")));
        QTRY_VERIFY(captured().contains(QStringLiteral("unknown failure in a background task\n")));
        // Flushed before the descriptor is put back, or text still buffered would go to the
        // restored stream.
        std::fflush(stderr);
        dup2(saved, fileno(stderr));
        close(saved);
        QVERIFY(!run_off_window_thread([&] { action_->show_info("still here"); }));
        QCOMPARE(log(), kInitialLog + "#still here\n");
#endif
    }

    // Standard output into a file holds its lines back; they are out, in order with the
    // failure descriptions, once their task has ended.
    void diagnosticLinesAreOutWhenTheirTaskEnds()
    {
#ifdef _WIN32
        QSKIP("the streams are redirected with POSIX descriptors");
#else
        quorvane::testing::TempDir folder;
        const std::string capture = folder.file("streams.txt");
        // Reads the file without flushing the streams first, unlike the test above: a line shows
        // up here only if it was flushed on the task's side.
        const auto captured = [&] { return quorvane::testing::read_binary_file(capture); };
        const std::string first_task = "第一行\n第二行\nD:/无此文件.docx: no such file\n";
        const std::string second_task = "第三行\n";
        std::string after_first;
        std::string after_second;
        bool redirected = false;
        {
            // Both streams into one file, as `2>&1` does; put back before anything is checked.
            struct Redirection {
                // The initialisers run when the object is made, so the descriptors are saved
                // before freopen() below changes them.
                int saved_stdout = dup(fileno(stdout));
                int saved_stderr = dup(fileno(stderr));
                ~Redirection()
                {
                    // Has to come before the dup2() calls, so that buffered lines end in the
                    // capture file.
                    std::fflush(stdout);
                    dup2(saved_stdout, fileno(stdout));
                    dup2(saved_stderr, fileno(stderr));
                    close(saved_stdout);
                    close(saved_stderr);
                }
            };
            std::fflush(stdout);
            std::fflush(stderr);
            const Redirection redirection;
            // dup2() makes both descriptors share one open file and its position, so their lines
            // follow one another instead of overwriting.
            redirected =
                std::freopen(capture.c_str(), "w", stdout) != nullptr && dup2(fileno(stdout), fileno(stderr)) != -1;
            // Two lines and then a throw: the expected order holds only if the lines go out before
            // the failure is described.
            quorvane::thread_gui([] {
                quorvane::write_stdout_line("第一行");
                quorvane::write_stdout_line("第二行");
                throw quorvane::FileNotFoundError("D:/无此文件.docx: no such file");
            });
            // A wait that runs out leaves what was captured, which is compared below.
            static_cast<void>(QTest::qWaitFor([&] { return captured() == first_task; }));
            after_first = captured();
            // Started only after the wait for the first task, so its line has a fixed place at the
            // end.
            quorvane::thread_gui([] { quorvane::write_stdout_line("第三行"); });
            static_cast<void>(QTest::qWaitFor([&] { return captured() == first_task + second_task; }));
            after_second = captured();
        }
        QVERIFY(redirected);
        QCOMPARE(QString::fromStdString(after_first), QString::fromStdString(first_task));
        QCOMPARE(QString::fromStdString(after_second), QString::fromStdString(first_task + second_task));
#endif
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ActionTest)
#include "action_test.moc"
