#include "tools/pdf/converter_pool.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "formats/file_system.h"
#include "formats/pdf_check.h"
#include "formats/thread_start.h"
#include "texts/pdf_messages.h"
#include "tools/pdf/converter_process.h"

namespace quorvane::tools {
namespace {

constexpr std::uint64_t kMemoryPerConverter = std::uint64_t{600} << 20;
// An office's start (seconds, more with a new profile) costs as much as converting several
// documents: a batch is an even share of what waits, up to a size at which the start is a
// small part of it and a hung batch is still found within its time limit.
constexpr std::size_t kMostInABatch = 64;
// While the run still fills, a worker that finds only a few documents waits this long for more:
// a document is filled in about a millisecond, so a short run is then handed out whole.
constexpr auto kGathering = std::chrono::milliseconds(300);

// The profile folder as LibreOffice takes it: a file URL, its bytes outside the unreserved
// set percent-encoded.
std::string file_url(const std::string& path)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string url = path.starts_with('/') ? "file://" : "file:///";
    for (const unsigned char c : path) {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c == ':') {
            url.push_back(static_cast<char>(c));
        } else {
            url.push_back('%');
            url.push_back(kDigits[c >> 4]);
            url.push_back(kDigits[c & 0xF]);
        }
    }
    return url;
}

std::string file_name_of(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// What the converter did, as the start of a failure's cause.
std::string what_it_did(const ConverterEnd& end, std::chrono::seconds limit)
{
    switch (end.how) {
    case ConverterEnd::How::Exited:
        return texts::converter_exited(end.status);
    case ConverterEnd::How::Died:
        return texts::converter_killed(end.status);
    case ConverterEnd::How::TimedOut:
        return texts::converter_timed_out(limit.count());
    case ConverterEnd::How::Stopped:
        break;
    }
    return texts::converter_run_stopped();
}

void remove_quietly(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(native_path(path), ignored);
}

}  // namespace

std::size_t converter_count(std::size_t cores, std::uint64_t available_memory_bytes)
{
    const std::uint64_t memory_allows = available_memory_bytes / kMemoryPerConverter;
    return static_cast<std::size_t>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(cores, memory_allows)));
}

ConverterPool::ConverterPool(PoolSettings settings, std::function<void(const std::string& pdf)> saved)
    : settings_(std::move(settings)), saved_(std::move(saved))
{
    try {
        for (std::size_t worker = 0; worker < settings_.processes; ++worker) {
            make_folder(settings_.work_folder + "/out-" + std::to_string(worker));
            make_folder(settings_.work_folder + "/tmp-" + std::to_string(worker));
            starting_thread(texts::ThreadTask::WaitForConverter,
                            [&] { workers_.emplace_back([this, worker] { work(worker); }); });
        }
    } catch (...) {
        // No destructor runs for a pool that was never made: the workers started are ended here.
        end_workers();
        throw;
    }
}

ConverterPool::~ConverterPool()
{
    end_workers();
}

void ConverterPool::end_workers()
{
    {
        std::lock_guard hold(lock_);
        // Workers are left only when finish() was not reached: the run failed or was stopped.
        ending_ = !workers_.empty();
        closed_ = true;
    }
    waiting_.notify_all();
    if (!workers_.empty()) {
        end_all_converters();
    }
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void ConverterPool::add(PdfJob job)
{
    {
        std::lock_guard hold(lock_);
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        job.sequence = ++added_;
        latest_[job.pdf] = job.sequence;
        queue_.push_back(std::move(job));
    }
    waiting_.notify_one();
}

void ConverterPool::finish()
{
    {
        std::lock_guard hold(lock_);
        closed_ = true;
    }
    waiting_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    workers_.clear();
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void ConverterPool::fail(std::exception_ptr failure)
{
    {
        std::lock_guard hold(lock_);
        if (!failure_) {
            failure_ = failure;
        }
        ending_ = true;
    }
    waiting_.notify_all();
    // The other workers' converters have nothing left to do that the run will keep.
    end_all_converters();
}

std::vector<PdfJob> ConverterPool::take(bool had_batch)
{
    std::unique_lock hold(lock_);
    if (had_batch) {
        --busy_;
    }
    waiting_.wait(hold, [&] { return ending_ || closed_ || !queue_.empty(); });
    waiting_.wait_for(hold, kGathering,
                      [&] { return ending_ || closed_ || queue_.size() >= kMostInABatch * settings_.processes; });
    if (ending_ || queue_.empty()) {
        return {};
    }
    // An even share of what waits among the workers free to take it: a worker busy with its
    // batch takes nothing more, and a smaller share would only start the office more often.
    const std::size_t free_workers = settings_.processes - busy_;
    const std::size_t share = (queue_.size() + free_workers - 1) / free_workers;
    const std::size_t count = std::clamp<std::size_t>(share, 1, kMostInABatch);
    std::vector<PdfJob> batch(std::make_move_iterator(queue_.begin()),
                              std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(count)));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    ++busy_;
    return batch;
}

void ConverterPool::work(std::size_t worker)
{
    try {
        for (std::vector<PdfJob> batch = take(false); !batch.empty(); batch = take(true)) {
            const std::vector<std::optional<std::string>> faults = convert(worker, batch);
            for (std::size_t index = 0; index < batch.size(); ++index) {
                if (!faults[index]) {
                    continue;
                }
                // Alone, so that another document cannot be what hangs or breaks it.
                const std::optional<std::string> again = convert(worker, {batch[index]})[0];
                if (again) {
                    throw PdfConversionError(texts::pdf_not_made(batch[index].pdf, batch[index].row, *again));
                }
            }
        }
    } catch (...) {
        fail(std::current_exception());
    }
}

std::vector<std::optional<std::string>> ConverterPool::convert(std::size_t worker, const std::vector<PdfJob>& batch)
{
    const std::string out = settings_.work_folder + "/out-" + std::to_string(worker);
    std::vector<std::string> arguments{"-env:UserInstallation=" +
                                           file_url(settings_.work_folder + "/profile-" + std::to_string(worker)),
                                       "--headless",
                                       "--invisible",
                                       "--norestore",
                                       "--nologo",
                                       "--nodefault",
                                       "--nolockcheck",
                                       "--convert-to",
                                       "pdf",
                                       "--outdir",
                                       out};
    for (const PdfJob& job : batch) {
        arguments.push_back(job.document);
    }
    const std::chrono::seconds limit = settings_.per_document * static_cast<long>(batch.size());
    const std::string temporary = settings_.work_folder + "/tmp-" + std::to_string(worker);
    const ConverterEnd end = run_converter(settings_.converter, arguments, temporary, limit);
    std::vector<std::optional<std::string>> faults;
    for (const PdfJob& job : batch) {
        const std::string name = file_name_of(job.document);
        const std::string written = out + "/" + name.substr(0, name.rfind('.')) + ".pdf";
        if (end.how == ConverterEnd::How::Stopped) {
            faults.emplace_back(what_it_did(end, limit));
            continue;
        }
        std::error_code ignored;
        if (!std::filesystem::exists(native_path(written), ignored)) {
            faults.emplace_back(texts::converter_wrote_no_pdf(what_it_did(end, limit)));
            continue;
        }
        const std::string bytes = read_file(written);
        remove_quietly(written);
        if (const std::optional<texts::PdfFault> fault = pdf_fault(bytes)) {
            faults.emplace_back(texts::converter_wrote_bad_pdf(what_it_did(end, limit), *fault));
            continue;
        }
        {
            // Held over the write, so that a later job of this PDF cannot be written before it.
            std::lock_guard placing(placing_);
            bool latest = false;
            {
                std::lock_guard hold(lock_);
                latest = latest_[job.pdf] == job.sequence;
            }
            if (latest) {
                write_file_atomically(job.pdf, bytes);
            }
        }
        remove_quietly(job.document);
        saved_(job.pdf);
        faults.emplace_back(std::nullopt);
    }
    return faults;
}

}  // namespace quorvane::tools
