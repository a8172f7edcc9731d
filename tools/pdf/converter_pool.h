// Several LibreOffice processes converting the run's documents to PDF while the run is still
// filling them. Each worker has a profile of its own, so that they neither wait for one
// another nor touch a LibreOffice the user has open, and takes the documents waiting in
// batches: one start of the office serves many documents. A batch is given a time limit in
// proportion to its size; a batch whose process hangs or dies, or that leaves a document
// without a whole PDF, is tried again one document at a time, and a document that fails alone
// ends the pool with PdfConversionError. Every PDF is checked (formats/pdf_check.h) and written
// into place all or nothing. Of two jobs with one PDF (two records of one name), the PDF holds
// the later one's, as the document does, whichever converter finishes first.
//
// add() and finish() are for one thread, the run's; the `saved` callback is called on the
// workers' threads, one PDF at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "formats/errors.h"

namespace quorvane::tools {

// A document that could not be made a PDF twice; the message names its PDF, its row and what
// went wrong the second time.
class PdfConversionError : public Error {
public:
    using Error::Error;
};

// How many converters to run: one per core, but no more than the memory available holds at
// about 600 MiB each (an office with a five-page document open), and at least one.
std::size_t converter_count(std::size_t cores, std::uint64_t available_memory_bytes);

struct PdfJob {
    // The .docx to convert, in a folder of the pool's owner, under a name no other job has:
    // the converter names its PDF after it.
    std::string document;
    // Where its PDF goes.
    std::string pdf;
    // The record's row in the table, for the message of a failure.
    std::size_t row;
    // Set by add(): the order the pool was given the job in.
    std::size_t sequence = 0;
};

struct PoolSettings {
    // The converter program (converter_search.h).
    std::string converter;
    // A private folder (private_folder.h) for the profiles and what the converters write.
    std::string work_folder;
    std::size_t processes;
    // The time limit of one document; a batch of n gets n times as long.
    std::chrono::seconds per_document;
};

class ConverterPool {
public:
    // Starts the workers, which start a converter when the first documents arrive.
    ConverterPool(PoolSettings settings, std::function<void(const std::string& pdf)> saved);
    // Unless finish() has returned: ends every converter and drops the waiting documents.
    ~ConverterPool();
    ConverterPool(const ConverterPool&) = delete;
    ConverterPool& operator=(const ConverterPool&) = delete;

    // Queues a document; throws the pool's failure once it has one.
    void add(PdfJob job);
    // Waits until every document has its PDF; throws the pool's failure.
    void finish();

private:
    void work(std::size_t worker);
    // The next batch, empty when there is no more work; `had_batch` when the worker has just
    // finished one.
    std::vector<PdfJob> take(bool had_batch);
    // The fault of each job of `batch`, nullopt for one whose PDF was put in place.
    std::vector<std::optional<std::string>> convert(std::size_t worker, const std::vector<PdfJob>& batch);
    void fail(std::exception_ptr failure);
    // Unless finish() has returned: ends every converter and joins the workers.
    void end_workers();

    PoolSettings settings_;
    std::function<void(const std::string& pdf)> saved_;
    std::mutex lock_;
    std::mutex placing_;
    std::condition_variable waiting_;
    std::deque<PdfJob> queue_;
    std::size_t added_ = 0;
    // Workers converting a batch now.
    std::size_t busy_ = 0;
    // Each PDF's latest job.
    std::map<std::string, std::size_t> latest_;
    bool closed_ = false;
    bool ending_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_;
};

}  // namespace quorvane::tools
