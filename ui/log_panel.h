// The log panel: a plain-text area that takes a fast stream of appended lines and keeps its
// end in view, without making the window's thread pay a layout and a repaint per line.
//
// Each append changes the text at once: when append() returns, the panel holds every line
// so far, in order, and nothing else. Keeping up the view is left to the window's event loop:
//   - the scroll bar's range and the move to the end follow before the loop handles any
//     event posted after the append (one catch-up for any number of appends before it);
//   - the panel is repainted at most once per repaint interval while lines keep coming.
// So the thread that appends waits for the text only, and a burst of lines costs one layout
// of the lines that end up in view and one repaint per interval.
//
// Window thread only.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTimer>

namespace quorvane {

class LogPanel : public QPlainTextEdit {
public:
    // How long the panel may show a screen that is behind its text while lines keep coming.
    static constexpr int kRepaintIntervalMs = 20;

    explicit LogPanel(QWidget* parent);

    // Inserts `text` at the very end, whatever the user's cursor: the user's cursor, and any
    // text typed at it, stay where they are. The view is left where it is.
    void insert_at_end(const QString& text);
    // insert_at_end(), then brings the end into view.
    void append_at_end(const QString& text);
    // Deletes the whole text; the margins and settings stay as built.
    void clear_text();

private:
    void catch_up_later();
    void catch_up();
    void hold_repaint();

    bool catch_up_pending_ = false;
    QTimer repaint_timer_;
};

}  // namespace quorvane
