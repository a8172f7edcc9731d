// A PDF of every document a batch run writes (quorvane-batch --pdf, --pdf-only): the PDF is
// named as its document, with ".pdf", and stands beside it in the template's folder. With
// --pdf-only the run fills a copy of the template in a private folder, so that its documents
// are written there under the names their PDFs take, and are removed with that folder.
// The converters work while the run fills (converter_pool.h). For the run's thread; the
// `saved` callback is called on the converters' threads, one PDF at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "merge/spared_inputs.h"
#include "tools/pdf/converter_pool.h"
#include "tools/pdf/private_folder.h"

namespace quorvane::tools {

struct PdfRequest {
    // --pdf-only: no document stays, only its PDF.
    bool only = false;
    // --soffice PATH; found by converter_search.h without it.
    std::optional<std::string> converter;
    // --pdf-timeout SECONDS: how long one document may take before its converter counts as hung.
    std::chrono::seconds per_document{30};
};

class PdfMaking {
public:
    // Finds the converter first, so that without one nothing at all is written (throws
    // ConverterMissingError), then makes the private folder and starts the pool.
    PdfMaking(const PdfRequest& request, const std::string& word_path,
              std::function<void(const std::string& pdf)> saved);

    // The template the batch run fills: `word_path`, or with --pdf-only its private copy.
    const std::string& batch_template() const { return batch_template_; }

    // Files no PDF may replace (the log, which may be named like one): add() refuses a
    // document whose PDF would be one of them with OutputReplacesInputError.
    void spare(std::vector<SparedFile> files) { spared_ = std::move(files); }

    // A document the run has just written, for BatchSinks::saved. Its bytes are taken now, so
    // that a later record of the same name cannot change them under the converter. Throws the
    // pool's failure once it has one.
    void add(const std::string& document, std::size_t row);

    // Waits for every PDF and makes them survive a power cut; throws the pool's failure.
    void finish();

private:
    std::string converter_;
    std::string pdf_folder_;
    PrivateFolder work_;
    std::string batch_template_;
    ConverterPool pool_;
    std::size_t added_ = 0;
    std::vector<SparedFile> spared_;
};

}  // namespace quorvane::tools
