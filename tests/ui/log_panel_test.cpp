// The log panel under a stream of appends: every line kept, in order; the text complete when
// an append returns; the view at the end before the window's thread handles anything posted
// later; repaints held back while lines keep coming, and made once they stop.
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <QtTest>

#include "ui/log_panel.h"

using quorvane::LogPanel;

namespace {

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
    int paints = 0;
};

// The i-th line of a run: short ones, one long enough to wrap, one of several lines.
QString line(int i)
{
    switch (i % 4) {
    case 0:
        return QStringLiteral("#第%1份 已生成\n").arg(i);
    case 1:
        return QStringLiteral("#%1 ").arg(i) + QString(QStringLiteral("很长的一行 ")).repeated(30) + '\n';
    case 2:
        return QStringLiteral("#%1\n第二行\n").arg(i);
    default:
        return QStringLiteral("#\n");
    }
}

}  // namespace

class LogPanelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> window_;
    LogPanel* panel_ = nullptr;

    void settle()
    {
        // Longer than the repaint interval, so that held repaints are made.
        QTest::qWait(3 * LogPanel::kRepaintIntervalMs);
    }

    bool end_in_view() const
    {
        const QTextBlock last_line = panel_->document()->lastBlock().previous();
        const QRect shown_at = panel_->cursorRect(QTextCursor(last_line));
        return shown_at.top() >= 0 && shown_at.bottom() <= panel_->viewport()->height();
    }

private slots:
    void init()
    {
        window_ = std::make_unique<QWidget>();
        panel_ = new LogPanel(window_.get());
        panel_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        panel_->setFixedSize(400, 200);
        panel_->insert_at_end(QStringLiteral("\n起始\n\n"));
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() { window_.reset(); }

    void keepsEveryLineInOrderAndEndsAtTheBottom_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("events_every");
        QTest::newRow("one burst, no event between") << 2000 << 0;
        QTest::newRow("events after every line") << 2000 << 1;
        QTest::newRow("events after every seventh line") << 2000 << 7;
    }

    void keepsEveryLineInOrderAndEndsAtTheBottom()
    {
        QFETCH(int, lines);
        QFETCH(int, events_every);
        QString expected = panel_->toPlainText();
        for (int i = 0; i < lines; ++i) {
            panel_->append_at_end(line(i));
            expected += line(i);
            if (events_every != 0 && i % events_every == 0) {
                QCoreApplication::processEvents();
            }
        }
        settle();
        QCOMPARE(panel_->toPlainText(), expected);
        QCOMPARE(panel_->blockCount(), expected.count('\n') + 1);
        QScrollBar* scroll = panel_->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        QCOMPARE(scroll->value(), scroll->maximum());
        QVERIFY(end_in_view());
    }

    void theTextIsCompleteWhenAppendReturns()
    {
        const QString before = panel_->toPlainText();
        panel_->append_at_end(QStringLiteral("#第一\n"));
        QCOMPARE(panel_->toPlainText(), before + "#第一\n");
        panel_->append_at_end(QStringLiteral("#第二\n"));
        QCOMPARE(panel_->toPlainText(), before + "#第一\n#第二\n");
    }

    void theViewIsAtTheEndBeforeAnythingPostedLater()
    {
        for (int i = 0; i < 100; ++i) {
            panel_->append_at_end(line(i));
        }
        settle();
        QScrollBar* scroll = panel_->verticalScrollBar();
        scroll->setValue(0);
        bool at_end_then = false;
        bool in_view_then = false;
        panel_->append_at_end(QStringLiteral("#最新\n"));
        QMetaObject::invokeMethod(
            panel_,
            [&] {
                at_end_then = scroll->value() == scroll->maximum() && scroll->maximum() > 0;
                in_view_then = end_in_view();
            },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QVERIFY(at_end_then);
        QVERIFY(in_view_then);
        QCOMPARE(panel_->document()->lastBlock().previous().text(), QStringLiteral("#最新"));
    }

    void repaintsAreHeldWhileLinesComeAndMadeWhenTheyStop()
    {
        settle();
        PaintCounter counter;
        panel_->viewport()->installEventFilter(&counter);
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; i < 300; ++i) {
            panel_->append_at_end(line(i));
            QCoreApplication::processEvents();
        }
        const qint64 elapsed = burst.elapsed();
        // At most one repaint per interval that has passed, however many lines came.
        QVERIFY2(counter.paints <= elapsed / LogPanel::kRepaintIntervalMs + 1,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(counter.paints).arg(elapsed)));
        const int paints_in_burst = counter.paints;
        panel_->append_at_end(QStringLiteral("#最后\n"));
        QTRY_VERIFY(counter.paints > paints_in_burst);
        QVERIFY(panel_->updatesEnabled());
        QVERIFY(end_in_view());
    }

    // A long run's lines never stop coming: the panel's frame and scroll bar must still be
    // drawn, once per interval, not only when the lines stop.
    void theScrollBarAndTheTextAreDrawnWhileLinesKeepComing()
    {
        settle();
        PaintCounter scroll_paints;
        PaintCounter text_paints;
        panel_->verticalScrollBar()->installEventFilter(&scroll_paints);
        panel_->viewport()->installEventFilter(&text_paints);
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; burst.elapsed() < 20 * LogPanel::kRepaintIntervalMs; ++i) {
            panel_->append_at_end(line(i));
            QCoreApplication::processEvents();
        }
        QVERIFY2(scroll_paints.paints >= 5, qPrintable(QString::number(scroll_paints.paints)));
        QVERIFY2(text_paints.paints >= 5, qPrintable(QString::number(text_paints.paints)));
    }
};

QTEST_MAIN(LogPanelTest)
#include "log_panel_test.moc"
