/*
 * Builds deeply nested markup with plain loops, and runs a callable on a thread with a fixed stack
 * size while the caller waits. A Job on the caller's stack carries the callable in and a caught
 * exception out.
 */
#include "support/deep_nesting.h"

#include <pthread.h>

#include <exception>
#include <stdexcept>

namespace quorvane::testing {
namespace {

struct Job {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

void* run_job(void* argument)
{
    auto* job = static_cast<Job*>(argument);
    // An exception that left a thread's start routine would end the process, so it is stored for
    // the caller instead.
    try {
        (*job->work)();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

}  // namespace

std::string nested(std::string_view open, std::string_view close, std::size_t depth, std::string_view inner)
{
    std::string xml;
    xml.reserve(depth * (open.size() + close.size()) + inner.size());
    for (std::size_t level = 0; level < depth; ++level) {
        xml.append(open);
    }
    xml.append(inner);
    for (std::size_t level = 0; level < depth; ++level) {
        xml.append(close);
    }
    return xml;
}

void run_on_small_stack(const std::function<void()>& work)
{
    constexpr std::size_t stack_bytes = 256 * 1024;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_bytes);
    Job job{&work, nullptr};
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, run_job, &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        throw std::runtime_error("cannot start a thread");
    }
    // The join must come before `failure` is read and before this function returns, since the
    // thread reaches `job` and `work` through pointers.
    pthread_join(thread, nullptr);
    if (job.failure) {
        std::rethrow_exception(job.failure);
    }
}

}  // namespace quorvane::testing
