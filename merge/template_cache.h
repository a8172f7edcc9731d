// The batch run's template, read afresh from its file for every record and compared with the
// last read: parsed and prepared only when its bytes differ, so a template changed during a
// run changes the outputs from then on, and a removed one ends the run as before.
// One cache belongs to one batch run, used by one thread at a time.
//
// check_and_change is the reference: every copy must hold the parts it gives (equal once
// unpacked; the zip bytes may differ) and give its trace lines. The fast path keeps a second
// form of a few of its steps, and these must agree with it:
//   - the order in which places are visited and tables scanned (PreparedTemplate's places,
//     SplicedTemplate's pieces);
//   - the key loop and the trace lines it writes (PlacePlan's replay);
//   - escaping and printing of a changed run or cell (PlacePlan, the package writer).
// They are held to it by tests/merge/template_cache_test.cpp (every kind of document, with
// records that take every path), tests/merge/place_plan_test.cpp, the document fuzz target and
// the mutation sweep (tests/namespaces/), which compare both ways; QUORVANE_PLAIN=1 makes a
// batch run take the reference way alone, to check a user's report against it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "formats/docx/document.h"
#include "formats/docx/prepared_template.h"
#include "merge/line_sink.h"
#include "merge/replace_dict.h"
#include "merge/spliced_template.h"

namespace quorvane {

// A filled-in copy of the template, ready to be packaged.
class FilledDocument {
public:
    explicit FilledDocument(SplicedCopy copy) : document_(std::move(copy)) {}
    explicit FilledDocument(DocxDocument document) : document_(std::move(document)) {}

    // The whole package: the parts DocxDocument::to_bytes gives.
    std::string to_bytes() const;

private:
    std::variant<SplicedCopy, DocxDocument> document_;
};

// How copies are made: by splicing where the template allows (the batch run's way), or always
// by opening the template afresh and calling check_and_change.
enum class FillWay { Spliced, Plain };

// The way the value of the environment variable QUORVANE_PLAIN asks for: FillWay::Plain for
// "1", else (unset too, as nullptr) FillWay::Spliced. The programs read it where they start.
FillWay fill_way_named(const char* quorvane_plain);

class TemplateCache {
public:
    explicit TemplateCache(FillWay way = FillWay::Spliced) : way_(way) {}

    FillWay way() const { return way_; }

    // Reads the template file at `path` now. Throws what DocxDocument::open throws.
    void read(const std::string& path);
    // Takes `bytes` as the template file at `path`, read now. Throws what
    // DocxDocument::from_bytes throws.
    void read(const std::string& path, std::string bytes);
    // The template's bytes as last read, even when they could not be opened; null before.
    const std::shared_ptr<const std::string>& bytes() const { return bytes_; }

    // Makes ready now what filling records whose keys are `keys` needs, so that the first such
    // fill need not wait for it. Does nothing on the plain way or for a template that is not
    // splicable. Throws what filling would throw while making it ready.
    void prepare_for(const ReplaceDict::Keys& keys);

    // check_and_change of `record` on the template last read, with the same trace lines and
    // the same document: spliced when the template is splicable and the way is Spliced, else
    // on the template opened afresh.
    FilledDocument fill(const ReplaceDict& record, const LineSink& trace);

    // Whether copies of the template last read are made by splicing.
    bool splices() const { return prepared_ && prepared_->can_splice(); }

private:
    FillWay way_;
    // The plain way's template, opened by the last read for the next fill; any later fill
    // opens it again.
    std::optional<DocxDocument> opened_;
    std::string path_;
    std::shared_ptr<const std::string> bytes_;
    // Null when the template last read is not splicable.
    std::shared_ptr<const PreparedTemplate> prepared_;
    // On the spliced way, for a template last read that is not splicable.
    bool opened_afresh_ = false;
    // For the keys of the last record filled.
    std::shared_ptr<const SplicedTemplate> spliced_;
};

}  // namespace quorvane
