// The batch run's template, read afresh from its file for every record and compared with the
// last read: parsed and prepared only when its bytes differ, so a template changed during a
// run changes the outputs from then on, and a removed one ends the run as before.
// One cache belongs to one batch run, on its thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "formats/docx/document.h"
#include "formats/docx/prepared_template.h"
#include "merge/line_sink.h"
#include "merge/spliced_template.h"
#include "merge/replace_dict.h"

namespace quorvane {

// A filled-in copy of the template, ready to be saved.
class FilledDocument {
public:
    explicit FilledDocument(SplicedCopy copy) : document_(std::move(copy)) {}
    explicit FilledDocument(DocxDocument document) : document_(std::move(document)) {}

    // Saves all or nothing, as DocxDocument::save does.
    void save(const std::string& path) const;
    // The whole package, as DocxDocument::to_bytes gives it.
    std::string to_bytes() const;

private:
    std::variant<SplicedCopy, DocxDocument> document_;
};

class TemplateCache {
public:
    // Reads the template file at `path` now. Throws what DocxDocument::open throws.
    void read(const std::string& path);

    // check_and_change of `record` on the template last read, with the same trace lines and
    // the same document: spliced when the template is splicable, else on the template opened
    // afresh.
    FilledDocument fill(const ReplaceDict& record, const LineSink& trace);

    // Whether copies of the template last read are made by splicing.
    bool splices() const { return prepared_ && prepared_->can_splice(); }

private:
    std::string path_;
    std::string bytes_;
    std::shared_ptr<const PreparedTemplate> prepared_;
    // For the keys of the last record filled.
    std::shared_ptr<const SplicedTemplate> spliced_;
};

}  // namespace quorvane
