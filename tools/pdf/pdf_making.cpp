/*
 * Turns the documents of a run into jobs for the converter pool. add() works out where the PDF
 * goes, refuses a path that is a spared file, puts a numbered snapshot in the private folder and
 * queues it; finish() waits for the pool and then flushes the PDF folder. The files given to
 * spare() bind just the add() calls that come after it.
 */
#include "tools/pdf/pdf_making.h"

#include <filesystem>
#include <fstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "formats/file_system.h"
#include "merge/errors.h"
#include "merge/output_naming.h"
#include "texts/pdf_messages.h"
#include "tools/pdf/converter_search.h"

namespace quorvane::tools {
namespace {

// What the system can give the converters without swapping: MemAvailable where the system
// tells it, all the memory otherwise.
std::uint64_t available_memory()
{
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
#else
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    // A line without a unit takes the next name as its unit, so the following number fails to
    // read, the loop ends and the total below is used.
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:") {
            return kilobytes * 1024;
        }
    }
    return static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
#endif
}

std::string file_name_of(const std::string& path)
{
    // With no "/" the search gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

// Members are built in the order the class declares them: work_ must exist before batch_template_
// and pool_ ask for its path, and pool_ is destroyed before the folder goes.
// hardware_concurrency() may return 0, hence the floor of 1.
PdfMaking::PdfMaking(const PdfRequest& request, const std::string& word_path,
                     std::function<void(const std::string& pdf)> saved)
    : converter_(find_converter(request.converter)), pdf_folder_(save_word_path(word_path)), work_("pdf"),
      batch_template_(request.only ? work_.path() + "/" + file_name_of(word_path) : word_path),
      pool_(PoolSettings{converter_, work_.path(),
                         converter_count(std::max(1u, std::thread::hardware_concurrency()), available_memory()),
                         request.per_document},
            std::move(saved))
{
    if (request.only) {
        std::error_code failure;
        std::filesystem::copy_file(native_path(word_path), native_path(batch_template_), failure);
        if (failure) {
            throw FileAccessError(texts::template_not_copied(word_path, work_.path(), failure.message()));
        }
    }
}

void PdfMaking::add(const std::string& document, std::size_t row)
{
    std::string name = file_name_of(document);
    // The ending is cut by length, unchecked: "Letter.docx", 11 characters, becomes "Letter". A
    // document's name must therefore have at least those five.
    name.resize(name.size() - std::string_view(".docx").size());
    const std::string pdf = pdf_folder_ + name + ".pdf";
    for (const SparedFile& file : spared_) {
        if (is_same_file(pdf, file.path)) {
            throw OutputReplacesInputError(texts::pdf_replaces_input(pdf, row, file.role, file.path));
        }
    }
    // The number, from 1 up, keeps snapshots apart when two records produce the same name.
    const std::string snapshot = work_.path() + "/" + std::to_string(++added_) + ".docx";
    std::error_code failure;
    // A link costs nothing where the document is on the same disk; the run replaces a
    // document by renaming a new file over it, so the link keeps these bytes.
    std::filesystem::create_hard_link(native_path(document), native_path(snapshot), failure);
    if (failure) {
        failure.clear();
        std::filesystem::copy_file(native_path(document), native_path(snapshot), failure);
    }
    if (failure) {
        throw FileAccessError(texts::document_not_copied(document, work_.path(), failure.message()));
    }
    pool_.add(PdfJob{snapshot, pdf, row});
}

void PdfMaking::finish()
{
    pool_.finish();
    if (added_ != 0) {
        make_durable(pdf_folder_);
    }
}

}  // namespace quorvane::tools
