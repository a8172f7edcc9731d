// What one window operation costs a background task that waits for it, at the least: the
// task alternates a stretch of busy work with an operation that does nothing, as a batch run
// alternates documents with run-log lines, and the time beyond the work alone is divided by
// the number of operations. Prints to standard error "window_round_trip: MICROSECONDS".
//
//   QT_QPA_PLATFORM=offscreen window_round_trip OPERATIONS WORK_MICROSECONDS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include "ui/window_bridge.h"

namespace {

using Clock = std::chrono::steady_clock;

// Busy, not asleep, as a task is while it writes a document.
void work_for(std::chrono::microseconds span)
{
    const Clock::time_point until = Clock::now() + span;
    while (Clock::now() < until) {}
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: window_round_trip OPERATIONS WORK_MICROSECONDS\n", stderr);
        return 2;
    }
    const int operations = std::atoi(argv[1]);
    const std::chrono::microseconds work(std::atoi(argv[2]));
    QApplication app(argc, argv);
    QMainWindow root;
    const quorvane::WindowBridge bridge(&root);
    QTimer::singleShot(0, [&] {
        std::thread([&] {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < operations; ++i) {
                work_for(work);
            }
            const Clock::time_point work_alone = Clock::now();
            for (int i = 0; i < operations; ++i) {
                work_for(work);
                bridge.run([] {});
            }
            const Clock::time_point end = Clock::now();
            const std::chrono::duration<double, std::micro> extra = (end - work_alone) - (work_alone - start);
            std::fprintf(stderr, "window_round_trip: %.1f\n", extra.count() / operations);
            std::_Exit(0);
        }).detach();
    });
    return QApplication::exec();
}
