#include "ui/window_bridge.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QObject>

namespace quorvane {
namespace {

// How long a thread keeps looking for the other's next step before it sleeps, and how long
// the window's thread serves calls before it goes back to its event loop.
constexpr std::chrono::microseconds kLookingTime(300);
constexpr std::chrono::milliseconds kServingTime(5);

// Its signal carries no data: the call to run is taken from the bridge's queue under the
// bridge's lock, so everything a waiting thread hands to the window's thread passes through
// that lock, never through the event queue alone.
class Doorbell : public QObject {
    Q_OBJECT

signals:
    void rung();
};

// One call waiting in run(). It lives on the calling thread's stack, which waits until the
// call is done, or until the bridge ends before the call has started. A posted call lives on
// the heap instead, and belongs to the queue until it has run.
struct Request {
    std::function<void()> operation;
    bool started = false;
    bool done = false;
    bool posted = false;
};

}  // namespace

struct WindowBridge::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool gone = false;
    std::thread::id window_thread;
    Doorbell* doorbell = nullptr;
    // Calls not started yet, oldest first.
    std::deque<Request*> waiting;
    // A ring is posted and not yet answered; the window's thread is looking for calls. A call
    // rings only when neither holds, so every waiting call is either seen by the looking
    // thread or has a ring on its way.
    bool ring_pending = false;
    bool serving = false;
    // The window's thread is handing out what the last operation posted (window thread only).
    bool delivering = false;
};

void WindowBridge::end(State& state)
{
    {
        const std::lock_guard lock(state.mutex);
        state.gone = true;
        for (Request* request : state.waiting) {
            if (request->posted) {
                delete request;
            }
        }
        state.waiting.clear();
    }
    state.changed.notify_all();
}

// On the window's thread. A thread that makes one call usually makes the next soon after (a
// batch run logs two lines a document), and waking a sleeping thread costs more than such a
// call. So after a call the window's thread keeps looking for the next one for a short while,
// and a calling thread looks for its result for a short while, before either sleeps; the
// window's thread goes back to its event loop at least once per serving time.
void WindowBridge::run_oldest(State& state)
{
    using Clock = std::chrono::steady_clock;
    {
        const std::lock_guard lock(state.mutex);
        state.ring_pending = false;
        // A ring handed out by the serving loop below is answered by that loop itself: served
        // here, it would nest one serving time inside another.
        if (state.gone || state.delivering) {
            return;
        }
        state.serving = true;
    }
    const auto serving_until = Clock::now() + kServingTime;
    bool served = false;
    Clock::time_point looking_until;
    for (;;) {
        Request* request = nullptr;
        {
            const std::lock_guard lock(state.mutex);
            if (state.gone) {
                state.serving = false;
                return;
            }
            const auto now = Clock::now();
            if (!state.waiting.empty() && now < serving_until) {
                request = state.waiting.front();
                state.waiting.pop_front();
                request->started = true;
                // Calls made while the operation runs ring, since it may spin a nested event
                // loop that must run them.
                state.serving = false;
            } else if (served && now < looking_until && now < serving_until) {
                state.serving = true;
            } else {
                state.serving = false;
                if (!state.waiting.empty() && !state.ring_pending) {
                    // Back to the event loop, then on with the calls still waiting.
                    state.ring_pending = true;
                    emit state.doorbell->rung();
                }
                return;
            }
        }
        if (request == nullptr) {
            std::this_thread::yield();
            continue;
        }
        // The lock is not held while the operation runs, since it may spin a nested event loop
        // that runs further calls.
        request->operation();
        const bool someone_waits = !request->posted;
        if (request->posted) {
            delete request;
        } else {
            {
                const std::lock_guard lock(state.mutex);
                request->done = true;
            }
            state.changed.notify_all();
        }
        // What the operation posted (a view to bring up to date, say) is handled before the
        // next call, as the event loop would, while the calling thread goes on. Calls made
        // meanwhile ring, as a posted event may spin a nested event loop.
        state.delivering = true;
        QCoreApplication::sendPostedEvents();
        state.delivering = false;
        // Only a thread that waits makes its next call soon enough to be worth looking for; a
        // thread that posts goes on, and a posted call rings if none is being served.
        served = someone_waits;
        looking_until = Clock::now() + kLookingTime;
    }
}

WindowBridge::WindowBridge(QObject* window) : state_(std::make_shared<State>())
{
    auto doorbell = std::make_unique<Doorbell>();
    state_->window_thread = std::this_thread::get_id();
    state_->doorbell = doorbell.get();
    doorbell_ = std::move(doorbell);
    // Rings are served by the application object, which outlives every window, and only the
    // shared state is captured: these connections may outlive the bridge.
    QObject::connect(
        state_->doorbell, &Doorbell::rung, QCoreApplication::instance(), [state = state_] { run_oldest(*state); },
        Qt::QueuedConnection);
    QObject::connect(window, &QObject::destroyed, [state = state_] { end(*state); });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window,
                     [state = state_] { end(*state); });
}

WindowBridge::~WindowBridge()
{
    // No waiting call rings once the bridge has ended, so the doorbell may go.
    end(*state_);
}

bool WindowBridge::post(std::function<void()> operation) const
{
    const std::shared_ptr<State> state = state_;
    if (std::this_thread::get_id() == state->window_thread) {
        return run(std::move(operation));
    }
    auto request = std::make_unique<Request>();
    request->operation = std::move(operation);
    request->posted = true;
    const std::lock_guard lock(state->mutex);
    if (state->gone) {
        return false;
    }
    state->waiting.push_back(request.release());
    if (!state->serving && !state->ring_pending) {
        state->ring_pending = true;
        emit state->doorbell->rung();
    }
    return true;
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
    if (!state->serving && !state->ring_pending) {
        state->ring_pending = true;
        emit state->doorbell->rung();
    }
    // A call that has started is waited for even when it ends the window itself: it runs on
    // the window's thread, and when the loop quits every nested loop in it returns.
    const auto finished = [&] { return request.done || (state->gone && !request.started); };
    const auto looking_until = std::chrono::steady_clock::now() + kLookingTime;
    while (!finished() && std::chrono::steady_clock::now() < looking_until) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    state->changed.wait(lock, finished);
    return request.done;
}

}  // namespace quorvane

#include "window_bridge.moc"
