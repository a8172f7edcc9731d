#include "ui/window_bridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

namespace quorvane {

WindowBridge::WindowBridge(QObject* window) : state_(std::make_shared<State>())
{
    state_->window_thread = std::this_thread::get_id();
    // Only the shared state is captured: these connections may outlive the bridge.
    QObject::connect(window, &QObject::destroyed, [state = state_] { end(*state); });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window,
                     [state = state_] { end(*state); });
}

WindowBridge::~WindowBridge()
{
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

void WindowBridge::end(State& state)
{
    {
        const std::lock_guard lock(state.mutex);
        state.gone = true;
    }
    state.changed.notify_all();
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

    struct Pending {
        bool started = false;
        bool done = false;
    };
    auto pending = std::make_shared<Pending>();
    std::unique_lock lock(state->mutex);
    if (state->gone) {
        return false;
    }
    // Posted to the application object, which outlives every window: the operation itself
    // checks whether the window is still there, on the window's thread, right before it runs.
    // The lock is not held while it runs, since an operation may spin a nested event loop
    // that carries out further operations.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state, pending, operation = std::move(operation)] {
            {
                const std::lock_guard guard(state->mutex);
                if (state->gone) {
                    return;
                }
                pending->started = true;
            }
            operation();
            {
                const std::lock_guard guard(state->mutex);
                pending->done = true;
            }
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    // An operation that has started is waited for even when it ends the window itself: it
    // runs on the window's thread, and when the loop quits every nested loop in it returns.
    state->changed.wait(lock, [&] { return pending->done || (state->gone && !pending->started); });
    return pending->done;
}

}  // namespace quorvane
