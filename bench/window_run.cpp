// A batch run made through the window, as a user makes it: the two path fields set, "开始"
// pressed, and the event loop served until the last progress line is in the log panel.
// Prints to standard error, as "window_run: SECONDS MILLISECONDS", the run's time and the
// longest time the event loop went without serving a timer (standard output carries the
// run's diagnostic lines).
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
#include <QTimer>

#include "app/action.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: window_run TEMPLATE.docx TABLE.xlsx RECORDS\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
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
            std::fprintf(stderr, "window_run: %.3f %lld\n", seconds,
                         static_cast<long long>(longest_stall));
            std::fflush(stdout);
            std::_Exit(0);
        }
    });
    QTimer::singleShot(0, [&] {
        run_time.start();
        since_last_tick.start();
        tick.start();
        action.gui.Button_Serch->click();
    });
    return QApplication::exec();
}
