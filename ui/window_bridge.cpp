#include "ui/window_bridge.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QObject>

namespace quorvane {
namespace {

// Its signal carries no data: the call to run is taken from the bridge's queue under the
// bridge's lock, so everything a waiting thread hands to the window's thread passes through
// that lock, never through the event queue alone.
class Doorbell : public QObject {
    Q_OBJECT

signals:
    void rung();
};

// One call waiting in run(). It lives on the calling thread's stack, which waits until the
// call is done, or until the bridge ends before the call has started.
struct Request {
    std::function<void()> operation;
    bool started = false;
    bool done = false;
};

}  // namespace

struct WindowBridge::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool gone = false;
    std::thread::id window_thread;
    Doorbell* doorbell = nullptr;
    // Calls not started yet, oldest first. Each ring starts the oldest.
    std::deque<Request*> waiting;
};

void WindowBridge::end(State& state)
{
    {
        const std::lock_guard lock(state.mutex);
        state.gone = true;
        state.waiting.clear();
    }
    state.changed.notify_all();
}

// On the window's thread.
void WindowBridge::run_oldest(State& state)
{
    Request* request = nullptr;
    {
        const std::lock_guard lock(state.mutex);
        if (state.gone || state.waiting.empty()) {
            return;
        }
        request = state.waiting.front();
        state.waiting.pop_front();
        request->started = true;
    }
    // The lock is not held while the operation runs, since it may spin a nested event loop
    // that runs further calls.
    request->operation();
    {
        const std::lock_guard lock(state.mutex);
        request->done = true;
    }
    state.changed.notify_all();
}

WindowBridge::WindowBridge(QObject* window) : state_(std::make_shared<State>())
{
    auto doorbell = std::make_unique<Doorbell>();
    state_->window_thread = std::this_thread::get_id();
    state_->doorbell = doorbell.get();
    doorbell_ = std::move(doorbell);
    // Rings are served by the application object, which outlives every window, and only the
    // shared state is captured: these connections may outlive the bridge.
    QObject::connect(state_->doorbell, &Doorbell::rung, QCoreApplication::instance(),
                     [state = state_] { run_oldest(*state); }, Qt::QueuedConnection);
    QObject::connect(window, &QObject::destroyed, [state = state_] { end(*state); });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window,
                     [state = state_] { end(*state); });
}

WindowBridge::~WindowBridge()
{
    // No waiting call rings once the bridge has ended, so the doorbell may go.
    end(*state_);
}

void WindowBridge::shut_down() const
{
    end(*state_);
}

bool WindowBridge::is_gone() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->gone;
}

bool WindowBridge::run(std::function<void()> operation) const
{
    // From here on only this copy of the shared state is used: the bridge itself may be
    // destroyed while this thread waits.
    const std::shared_ptr<State> state = state_;
    if (std::this_thread::get_id() == state->window_thread) {
        if (is_gone()) {
            return false;
        }
        operation();
        return true;
    }

    Request request{std::move(operation)};
    std::unique_lock lock(state->mutex);
    if (state->gone) {
        return false;
    }
    state->waiting.push_back(&request);
    emit state->doorbell->rung();
    // A call that has started is waited for even when it ends the window itself: it runs on
    // the window's thread, and when the loop quits every nested loop in it returns.
    state->changed.wait(lock, [&] { return request.done || (state->gone && !request.started); });
    return request.done;
}

}  // namespace quorvane

#include "window_bridge.moc"
