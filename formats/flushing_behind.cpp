#include "formats/flushing_behind.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "formats/file_system.h"

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quorvane {
namespace {

// Often enough that the disk is kept busy with a run's last few hundred documents rather than
// all of them at the end; a flush that takes longer just delays the next.
constexpr std::chrono::milliseconds kFlushInterval(20);

}  // namespace

FlushingBehind::FlushingBehind(std::string folder) : folder_(std::move(folder))
{
#ifdef __linux__
    // Opened now, before the run's writes: a descriptor is told of the failures to write that
    // happen after it was opened.
    const auto native = folder_.empty() ? std::filesystem::path(".") : native_path(folder_);
    descriptor_ = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ >= 0) {
        // Flushing behind only saves time: when the system refuses the thread, finish() does
        // all of the flush.
        try {
            thread_ = std::thread([this] { flush_until_stopped(); });
        } catch (const std::system_error&) {
        }
    }
#endif
}

FlushingBehind::~FlushingBehind()
{
    stop();
#ifdef __linux__
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
#endif
}

void FlushingBehind::finish()
{
    stop();
#ifdef __linux__
    if (descriptor_ >= 0) {
        const int failure = syncfs(descriptor_) != 0 ? errno : 0;
        if (failure_ != 0 || failure != 0) {
            throw durability_failure(folder_, failure_ != 0 ? failure_ : failure);
        }
        return;
    }
#endif
    make_durable(folder_);
}

void FlushingBehind::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopping_changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void FlushingBehind::flush_until_stopped()
{
#ifdef __linux__
    std::unique_lock lock(mutex_);
    while (!stopping_changed_.wait_for(lock, kFlushInterval, [this] { return stopping_; })) {
        lock.unlock();
        const int failure = syncfs(descriptor_) != 0 ? errno : 0;
        lock.lock();
        if (failure_ == 0) {
            failure_ = failure;
        }
    }
#endif
}

}  // namespace quorvane
