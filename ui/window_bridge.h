// Carries window operations from background threads over to the window's thread. Each
// operation runs there whole, one at a time, in the order asked: the calling thread waits for
// its result, or, for a posted operation, goes on at once.
// Once the window is gone (destroyed, or the event loop has quit) every call returns at once
// without running its operation, and calls waiting for an operation that has not started yet
// are released.
// Construct on the window's thread; call() and run() from any thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QObject;

namespace quorvane {

class WindowBridge {
public:
    // Lives as long as `window`: its destruction, or the application's quit, ends the bridge.
    explicit WindowBridge(QObject* window);
    ~WindowBridge();
    WindowBridge(const WindowBridge&) = delete;
    WindowBridge& operator=(const WindowBridge&) = delete;

    // Runs `operation` on the window's thread (directly when already there). True when it ran
    // to its end; false when the window was gone before it could run.
    bool run(std::function<void()> operation) const;

    // Queues `operation` to run on the window's thread after every operation asked before it,
    // and returns at once (on the window's thread, runs it as run() does). False when the
    // window was already gone; a posted operation that has not started when the window goes
    // never runs.
    bool post(std::function<void()> operation) const;

    // run() with a result: empty when the window was gone.
    template <typename Operation> auto call(Operation operation) const -> std::optional<std::invoke_result_t<Operation>>
    {
        // run() returns only once the operation has ended or can no longer start, so the
        // result may live on this stack.
        std::optional<std::invoke_result_t<Operation>> result;
        run([&operation, &result] { result.emplace(operation()); });
        return result;
    }

    // Ends the bridge now. Window thread only.
    void shut_down() const;

    bool is_gone() const;

private:
    // Shared with the calls still waiting, which may outlive the bridge.
    struct State;
    static void end(State& state);
    static void run_oldest(State& state);

    std::shared_ptr<State> state_;
    // Tells the window's thread that a call waits; used by waiting calls only while the
    // bridge has not ended.
    std::unique_ptr<QObject> doorbell_;
};

}  // namespace quorvane
