#include "ui/log_panel.h"

#include <QAbstractTextDocumentLayout>
#include <QMetaObject>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

namespace quorvane {

LogPanel::LogPanel(QWidget* parent) : QPlainTextEdit(parent)
{
    repaint_timer_.setSingleShot(true);
    repaint_timer_.setInterval(kRepaintIntervalMs);
    // The whole panel, frame and scroll bar too, is painted at once when the interval is up. A
    // repaint only asked for would wait behind the next append, which holds repaints again: in
    // a long run the panel would then not be drawn until the lines stopped.
    connect(&repaint_timer_, &QTimer::timeout, this, [this] {
        setUpdatesEnabled(true);
        repaint();
    });
}

void LogPanel::insert_at_end(const QString& text)
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

void LogPanel::append_at_end(const QString& text)
{
    hold_repaint();
    {
        // The layout reports the new size and asks for repaints through these signals, and
        // the panel answers each by laying out the lines at its end: catch_up() does that
        // once for every append made before it.
        const QSignalBlocker quiet(document()->documentLayout());
        insert_at_end(text);
    }
    catch_up_later();
}

void LogPanel::clear_text()
{
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
}

void LogPanel::catch_up_later()
{
    if (catch_up_pending_) {
        return;
    }
    catch_up_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            catch_up_pending_ = false;
            catch_up();
        },
        Qt::QueuedConnection);
}

void LogPanel::catch_up()
{
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    // What the appends kept quiet: the size change, from which the panel sets its scroll
    // range, and the repaint of the changed lines.
    emit layout->documentSizeChanged(layout->documentSize());
    viewport()->update();
    QScrollBar* scroll = verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

void LogPanel::hold_repaint()
{
    if (!updatesEnabled()) {
        return;
    }
    setUpdatesEnabled(false);
    repaint_timer_.start();
}

}  // namespace quorvane
