// The converters of a run that are running now, each by what ends it (a process group's id on
// POSIX, a job object on Windows), and whether the run is ending, after which none may start.
// Any thread.
#pragma once

#include <mutex>
#include <optional>
#include <set>

namespace quorvane::tools {

template <typename Handle> class RunningConverters {
public:
    // Calls `start_one`, which starts a converter and returns its handle, unless the run is
    // ending (nullopt then). Under the lock, so that end() sees every converter started.
    template <typename Start> std::optional<Handle> start(Start&& start_one)
    {
        std::lock_guard hold(lock_);
        if (ending_) {
            return std::nullopt;
        }
        const Handle handle = start_one();
        handles_.insert(handle);
        return handle;
    }

    // A converter that has ended, whose handle is about to be let go.
    void forget(Handle handle)
    {
        std::lock_guard hold(lock_);
        handles_.erase(handle);
    }

    bool ending()
    {
        std::lock_guard hold(lock_);
        return ending_;
    }

    // Lets no converter start from now on and calls `end_one` on each running one, under the
    // lock, so that none is let go meanwhile. Returns their handles.
    template <typename End> std::set<Handle> end(End&& end_one)
    {
        std::lock_guard hold(lock_);
        ending_ = true;
        for (const Handle handle : handles_) {
            end_one(handle);
        }
        return handles_;
    }

private:
    std::mutex lock_;
    std::set<Handle> handles_;
    bool ending_ = false;
};

}  // namespace quorvane::tools
