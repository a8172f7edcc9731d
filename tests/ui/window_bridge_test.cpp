// The window bridge: operations from background threads run on the window's thread and hand
// back their results; once the window is gone no call waits.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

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
// the event loop had quit, or the window's owner had gone, while a task was waiting.
class EndBridgeOnNextCall : public QObject {
public:
    // The callback runs inside eventFilter, on the thread handling the event, so it may shut down
    // or destroy the bridge while the caller's thread is still waiting in its call.
    explicit EndBridgeOnNextCall(std::function<void()> end_bridge) : end_bridge_(std::move(end_bridge)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object also sees events bound for the other objects of its
        // thread, so the receiver is compared as well as the type. Returning true stops delivery:
        // the posted operation is dropped without running.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) {
            end_bridge_();
            swallowed = true;
            return true;
        }
        return false;
    }
    bool swallowed = false;

private:
    // Called once for every event swallowed; what it captures must outlive the filter's
    // installation.
    std::function<void()> end_bridge_;
};

enum class BridgeEnd { ShutDown, Destroyed };

}  // namespace

// Lets QVariant carry the enum, which addColumn and QFETCH need. The macro has to stand outside
// any namespace and before the first use of the type in a test table.
Q_DECLARE_METATYPE(BridgeEnd)

class WindowBridgeTest : public QObject {
    Q_OBJECT

private slots:
    // No events are handled here, so a call that queued itself and waited on its own thread would
    // hang the test instead of failing it.
    void runsDirectlyOnTheWindowThread()
    {
        QWidget window;
        WindowBridge bridge(&window);
        const auto here = std::this_thread::get_id();
        const std::optional<std::thread::id> ran_on = bridge.call([] { return std::this_thread::get_id(); });
        QVERIFY(ran_on.has_value());
        QVERIFY(*ran_on == here);
    }

    void backgroundCallsRunOnTheWindowThreadInOrder()
    {
        QWidget window;
        WindowBridge bridge(&window);
        const auto window_thread = std::this_thread::get_id();
        std::vector<int> order;
        // The flag is written on the window's thread and captured by the worker's lambda. The
        // plain vector needs no lock, because each run returns only after its push_back, so no two
        // operations overlap.
        std::atomic<bool> all_on_window_thread{true};
        std::optional<int> answer;
        QVERIFY(!run_off_window_thread([&] {
            for (int i = 0; i < 5; ++i) {
                bridge.run([&, i] {
                    all_on_window_thread = all_on_window_thread && std::this_thread::get_id() == window_thread;
                    order.push_back(i);
                });
            }
            answer = bridge.call([] { return 42; });
        }));
        QVERIFY(all_on_window_thread);
        QCOMPARE(order, (std::vector<int>{0, 1, 2, 3, 4}));
        QCOMPARE(answer, std::optional<int>(42));
    }

    // Order is traced across two threads: 0, 1 and 2 are queued by the first and stay queued after
    // its join; 3 comes from a waiting run on the second and has to go behind them; 4 is posted
    // after it.
    void postedCallsKeepTheirOrderWithWaitingOnesAndDoNotWait()
    {
        QWidget window;
        WindowBridge bridge(&window);
        std::vector<int> order;
        // No event is handled while the poster runs: a call that waited would never return.
        bool all_queued = true;
        std::thread poster([&] {
            for (int i = 0; i < 3; ++i) {
                // Capture i by value: the operation runs after the loop has ended. The post stands
                // left of && so that it is made even when an earlier one was refused; the other
                // way round, one refusal would skip the rest.
                all_queued = bridge.post([&, i] { order.push_back(i); }) && all_queued;
            }
        });
        poster.join();
        QVERIFY(all_queued);
        QVERIFY(order.empty());
        QVERIFY(!run_off_window_thread([&] {
            bridge.run([&] { order.push_back(3); });
            bridge.post([&] { order.push_back(4); });
            // An empty waiting call used as a barrier: post does not wait, so only the return of a
            // later run shows that 4 has been pushed before the comparison.
            bridge.run([] {});
        }));
        QCOMPARE(order, (std::vector<int>{0, 1, 2, 3, 4}));
    }

    void postedCallsNotStartedWhenTheBridgeEndsNeverRun()
    {
        auto* window = new QWidget;
        // Held by pointer so that the bridge can outlive the window and then be destroyed inside
        // the test, with ran checked after each step.
        auto bridge = std::make_unique<WindowBridge>(window);
        bool ran = false;
        bool queued = false;
        std::thread poster([&] { queued = bridge->post([&] { ran = true; }); });
        poster.join();
        QVERIFY(queued);
        // The call waits in the queue: no event has been handled since.
        delete window;
        QVERIFY(bridge->is_gone());
        // Gives a call left in the queue its chance to run; without this, ran would stay false
        // whatever the bridge did.
        QCoreApplication::processEvents();
        QVERIFY(!ran);
        // Starts true, so the false checked below can only come from post refusing the call.
        bool queued_late = true;
        std::thread late([&] { queued_late = bridge->post([&] { ran = true; }); });
        late.join();
        QVERIFY(!queued_late);
        bridge.reset();
        QVERIFY(!ran);
    }

    void callsAfterTheWindowIsDestroyedReturnAtOnce()
    {
        auto* window = new QWidget;
        WindowBridge bridge(window);
        delete window;
        QVERIFY(bridge.is_gone());
        bool ran = false;
        // Starts with a value, so an empty optional at the end proves that call itself returned
        // nothing.
        std::optional<int> answer = 7;
        // Served or not, the calls must not wait: the worker is joined without events here.
        std::thread worker([&] {
            bridge.run([&] { ran = true; });
            answer = bridge.call([] { return 1; });
        });
        worker.join();
        QVERIFY(!ran);
        QVERIFY(!answer.has_value());
        // The same refusal on the window's own thread, where run would otherwise execute the
        // operation directly.
        QVERIFY(!bridge.run([&] { ran = true; }));
        QVERIFY(!ran);
    }

    void aWaitingCallIsReleasedWhenTheBridgeEnds_data()
    {
        QTest::addColumn<BridgeEnd>("end");
        QTest::newRow("shut down") << BridgeEnd::ShutDown;
        // The waiting task must not touch the destroyed bridge: AddressSanitizer builds catch it.
        QTest::newRow("destroyed") << BridgeEnd::Destroyed;
    }

    void aWaitingCallIsReleasedWhenTheBridgeEnds()
    {
        QFETCH(BridgeEnd, end);
        QWidget window;
        auto bridge = std::make_unique<WindowBridge>(&window);
        // The worker calls through this plain pointer, fetched beforehand, because the filter may
        // reset the unique_ptr on the window's thread while the worker is inside call.
        const WindowBridge* calling = bridge.get();
        EndBridgeOnNextCall filter([&] {
            if (end == BridgeEnd::ShutDown) {
                bridge->shut_down();
            } else {
                bridge.reset();
            }
        });
        QCoreApplication::instance()->installEventFilter(&filter);
        bool ran = false;
        std::optional<int> answer = 7;
        QVERIFY(!run_off_window_thread([&] {
            answer = calling->call([&] {
                ran = true;
                return 1;
            });
        }));
        QCoreApplication::instance()->removeEventFilter(&filter);
        // Proves that the call really was queued and intercepted; otherwise the checks below could
        // pass without the bridge having ended during a wait.
        QVERIFY(filter.swallowed);
        QVERIFY(!ran);
        QVERIFY(!answer.has_value());
    }

    // The first operation has already started when it ends the bridge, so it counts as completed
    // and run returns true. The second comes after the end and must be refused, not left waiting.
    void anOperationThatDestroysTheWindowStillReturns()
    {
        // QPointer turns null when the widget is deleted, which is how the test sees that the
        // operation took effect.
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
