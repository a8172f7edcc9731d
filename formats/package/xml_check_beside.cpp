/*
 * Chunks pass from the calling thread through a bounded queue to a second thread, which feeds them
 * in order to the XmlChecker. One mutex guards the queue and flags, and one condition variable
 * wakes both sides. The first exception ends the checking loop and is kept, to be rethrown in the
 * caller's thread by later calls.
 */
#include "formats/package/xml_check_beside.h"

namespace quorvane {
namespace {

// Enough for the reader to go on while the checker catches up, little memory.
constexpr std::size_t kChunksWaiting = 8;

}  // namespace

// The thread uses the other members as soon as it starts, so thread_ must stay declared last.
XmlCheckBeside::XmlCheckBeside(std::string_view file, std::string_view part)
    : checker_(file, part), thread_([this] { check_all(); })
{
}

XmlCheckBeside::~XmlCheckBeside()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void XmlCheckBeside::feed(std::string_view bytes)
{
    std::unique_lock lock(mutex_);
    // With eight chunks waiting, this blocks until the checker takes one. A failure also ends the
    // wait, since nothing drains the queue after it.
    changed_.wait(lock, [&] { return failure_ || waiting_.size() < kChunksWaiting; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    std::string chunk;
    if (!spare_.empty()) {
        chunk = std::move(spare_.back());
        spare_.pop_back();
    }
    chunk.assign(bytes);
    waiting_.push_back(std::move(chunk));
    lock.unlock();
    changed_.notify_all();
}

void XmlCheckBeside::finish()
{
    std::unique_lock lock(mutex_);
    ended_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return done_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void XmlCheckBeside::throw_failure_so_far()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_ || (waiting_.empty() && !checking_); });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void XmlCheckBeside::check_all()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || ended_ || !waiting_.empty(); });
        if (stopping_) {
            return;
        }
        // The stop flag drops waiting chunks, but the end of the part counts only once the queue
        // is empty.
        if (waiting_.empty()) {
            try {
                checker_.finish();
            } catch (...) {
                failure_ = std::current_exception();
            }
            break;
        }
        std::string chunk = std::move(waiting_.front());
        waiting_.pop_front();
        // Marks the chunk that has left the queue unchecked; otherwise throw_failure_so_far()
        // could return before its failure is known.
        checking_ = true;
        lock.unlock();
        changed_.notify_all();
        std::exception_ptr failure;
        try {
            checker_.feed(chunk);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        checking_ = false;
        spare_.push_back(std::move(chunk));
        if (failure) {
            failure_ = failure;
            break;
        }
        // A reader that failed may be waiting for the checker to be through.
        changed_.notify_all();
    }
    done_ = true;
    lock.unlock();
    changed_.notify_all();
}

}  // namespace quorvane
