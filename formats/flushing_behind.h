// Makes a run's writes durable as it goes. While a FlushingBehind lives, a thread of its own
// flushes the folder's file system to the disk every few milliseconds, so that the disk writes
// what a run has written while the run writes more, and the flush that ends the run waits only
// for what the last ones left. Where the system has no flush of a whole file system, nothing
// happens before finish().
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace quorvane {

class FlushingBehind {
public:
    // Starts flushing the file system of `folder`. Never throws for the folder: a folder that
    // cannot be opened now fails finish() as make_durable fails.
    explicit FlushingBehind(std::string folder);
    // Stops flushing, without a last flush.
    ~FlushingBehind();
    FlushingBehind(const FlushingBehind&) = delete;
    FlushingBehind& operator=(const FlushingBehind&) = delete;

    // make_durable(folder): stops flushing in the background and makes everything written so
    // far durable. Throws what make_durable throws, and also when a flush made in the
    // background was told that earlier writes were lost: the system tells that only once.
    void finish();

private:
    void stop();
    void flush_until_stopped();

    std::string folder_;
    int descriptor_ = -1;
    std::mutex mutex_;
    std::condition_variable stopping_changed_;
    bool stopping_ = false;
    // The errno value of the first background flush that failed, or 0.
    int failure_ = 0;
    std::thread thread_;
};

}  // namespace quorvane
