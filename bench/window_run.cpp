// A batch run made through the window, as a user makes it: the two path fields set, "开始"
// pressed, and the event loop served until the last progress line is in the log panel.
// Prints to standard error, as "window_run: SECONDS MILLISECONDS MILLISECONDS", the run's
// time, the longest time the event loop went without serving a timer, and the longest the
// window's thread spent on any one event (standard output carries the run's diagnostic
// lines). A long wait with short events means the window's thread was kept off the
// processor, not busy.
//
//   QT_QPA_PLATFORM=offscreen window_run TEMPLATE.docx TABLE.xlsx RECORDS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "app/action.h"

namespace {

// Times every event it hands out on the window's thread, nested ones as part of the outer.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread()) {
            return QApplication::notify(receiver, event);
        }
        QElapsedTimer taken;
        taken.start();
        ++nesting_;
        const bool handled = QApplication::notify(receiver, event);
        --nesting_;
        if (nesting_ == 0) {
            longest_event = std::max(longest_event, taken.elapsed());
        }
        return handled;
    }

    qint64 longest_event = 0;

private:
    int nesting_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: window_run TEMPLATE.docx TABLE.xlsx RECORDS\n", stderr);
        return 2;
    }
    TimedApplication app(argc, argv);
    auto* root = new QMainWindow;
    quorvane::Action action(root);
    root->show();
    // On the window's thread the bridged operations run at once.
    action.gui.word_change_textshow(argv[1]);
    action.gui.excel_change_textshow(argv[2]);
    // Every record adds two lines, each ending in a line feed.
    const int expected_blocks = action.gui.info_window->blockCount() + 2 * std::atoi(argv[3]);

    QElapsedTimer run_time;
    QElapsedTimer since_last_tick;
    qint64 longest_stall = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest_stall = std::max(longest_stall, since_last_tick.restart());
        if (action.gui.info_window->blockCount() >= expected_blocks) {
            const double seconds = static_cast<double>(run_time.nsecsElapsed()) / 1e9;
            std::fprintf(stderr, "window_run: %.3f %lld %lld\n", seconds, static_cast<long long>(longest_stall),
                         static_cast<long long>(app.longest_event));
            std::fflush(stdout);
            std::_Exit(0);
        }
    });
    QTimer::singleShot(0, [&] {
        run_time.start();
        since_last_tick.start();
        app.longest_event = 0;
        tick.start();
        action.gui.Button_Serch->click();
    });
    return QApplication::exec();
}
