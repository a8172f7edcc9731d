// Runs test bodies on background threads the way commands run, while the calling thread (the
// window's) keeps its event loop going so that bridged window operations are carried out.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include <QEventLoop>
#include <QTimer>

namespace quorvane::testing {

// Starts every body on a thread of its own, serves the event loop until all have ended and
// returns the failure of each (null for a body that ended normally), in order.
inline std::vector<std::exception_ptr> run_off_window_thread(const std::vector<std::function<void()>>& bodies)
{
    std::vector<std::exception_ptr> failures(bodies.size());
    std::atomic<std::size_t> running{bodies.size()};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        threads.emplace_back([&, i] {
            try {
                bodies[i]();
            } catch (...) {
                failures[i] = std::current_exception();
            }
            --running;
        });
    }
    // The loop looks at the count itself: nothing is posted to it from the bodies' threads.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (running == 0) {
            loop.quit();
        }
    });
    poll.start(1);
    loop.exec();
    for (std::thread& thread : threads) {
        thread.join();
    }
    return failures;
}

// One body; its failure, if any.
inline std::exception_ptr run_off_window_thread(const std::function<void()>& body)
{
    return run_off_window_thread(std::vector<std::function<void()>>{body}).front();
}

}  // namespace quorvane::testing
