// The window bridge: operations from background threads run on the window's thread and hand
// back their results; once the window is gone no call waits.
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QtTest>

#include "../app/off_thread.h"
#include "ui/window_bridge.h"

using quorvane::WindowBridge;
using quorvane::testing::run_off_window_thread;

namespace {

// Swallows the next posted call to the application object and ends the bridge instead, as if
// the event loop had quit while a task was waiting.
class EndBridgeOnNextCall : public QObject {
public:
    explicit EndBridgeOnNextCall(const WindowBridge& bridge) : bridge_(bridge) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) {
            bridge_.shut_down();
            swallowed = true;
            return true;
        }
        return false;
    }
    bool swallowed = false;

private:
    const WindowBridge& bridge_;
};

}  // namespace

class WindowBridgeTest : public QObject {
    Q_OBJECT

private slots:
    void runsDirectlyOnTheWindowThread()
    {
        QWidget window;
        WindowBridge bridge(&window);
        const auto here = std::this_thread::get_id();
        const std::optional<std::thread::id> ran_on =
            bridge.call([] { return std::this_thread::get_id(); });
        QVERIFY(ran_on.has_value());
        QVERIFY(*ran_on == here);
    }

    void backgroundCallsRunOnTheWindowThreadInOrder()
    {
        QWidget window;
        WindowBridge bridge(&window);
        const auto window_thread = std::this_thread::get_id();
        std::vector<int> order;
        std::atomic<bool> all_on_window_thread{true};
        std::optional<int> answer;
        QVERIFY(!run_off_window_thread([&] {
            for (int i = 0; i < 5; ++i) {
                bridge.run([&, i] {
                    all_on_window_thread = all_on_window_thread &&
                                           std::this_thread::get_id() == window_thread;
                    order.push_back(i);
                });
            }
            answer = bridge.call([] { return 42; });
        }));
        QVERIFY(all_on_window_thread);
        QCOMPARE(order, (std::vector<int>{0, 1, 2, 3, 4}));
        QCOMPARE(answer, std::optional<int>(42));
    }

    void callsAfterTheWindowIsDestroyedReturnAtOnce()
    {
        auto* window = new QWidget;
        WindowBridge bridge(window);
        delete window;
        QVERIFY(bridge.is_gone());
        bool ran = false;
        std::optional<int> answer = 7;
        // Served or not, the calls must not wait: the worker is joined without events here.
        std::thread worker([&] {
            bridge.run([&] { ran = true; });
            answer = bridge.call([] { return 1; });
        });
        worker.join();
        QVERIFY(!ran);
        QVERIFY(!answer.has_value());
        QVERIFY(!bridge.run([&] { ran = true; }));
        QVERIFY(!ran);
    }

    void aWaitingCallIsReleasedWhenTheBridgeEnds()
    {
        QWidget window;
        WindowBridge bridge(&window);
        EndBridgeOnNextCall filter(bridge);
        QCoreApplication::instance()->installEventFilter(&filter);
        bool ran = false;
        std::optional<int> answer = 7;
        QVERIFY(!run_off_window_thread([&] { answer = bridge.call([&] { ran = true; return 1; }); }));
        QCoreApplication::instance()->removeEventFilter(&filter);
        QVERIFY(filter.swallowed);
        QVERIFY(!ran);
        QVERIFY(!answer.has_value());
    }

    void anOperationThatDestroysTheWindowStillReturns()
    {
        QPointer<QWidget> window = new QWidget;
        WindowBridge bridge(window);
        bool ran = false;
        bool completed = false;
        QVERIFY(!run_off_window_thread([&] {
            completed = bridge.run([&] { delete window.data(); });
            bridge.run([&] { ran = true; });
        }));
        QVERIFY(window.isNull());
        QVERIFY(completed);
        QVERIFY(!ran);
    }
};

QTEST_MAIN(WindowBridgeTest)
#include "window_bridge_test.moc"
