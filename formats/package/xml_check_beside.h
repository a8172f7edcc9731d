// An XmlChecker on a thread of its own, so that a large part is checked on one core while its
// reader goes through it on another. The text is handed over in chunks, copied.
//
// The checker comes first, as it would reading the part alongside the reader: when the reader
// fails, a failure the checker finds in the text handed over until then is the part's failure.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "formats/package/xml_check.h"

namespace quorvane {

class XmlCheckBeside {
public:
    XmlCheckBeside(std::string_view file, std::string_view part);
    // Stops the checker, wherever it is.
    ~XmlCheckBeside();

    XmlCheckBeside(const XmlCheckBeside&) = delete;
    XmlCheckBeside& operator=(const XmlCheckBeside&) = delete;

    // The next bytes of the part. Throws the checker's failure once it is known.
    void feed(std::string_view bytes);
    // The part has ended: waits for the checker, and throws its failure if it found one.
    void finish();
    // After the reader failed: waits until the checker has been through all the text handed
    // over, and throws its failure if it found one there.
    void throw_failure_so_far();

private:
    void check_all();

    XmlChecker checker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;
    // Chunks the checker is through with, for the next ones to reuse.
    std::vector<std::string> spare_;
    bool checking_ = false;
    bool ended_ = false;
    // The checker has finished, or failed: nothing more is checked.
    bool done_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace quorvane
