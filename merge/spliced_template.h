// The filled-in copies of one splicable template for the records of one table.
//
// Only the runs and cells in which some key occurs can change. Each is filled from its plan
// where the record allows, else on a copy of its elements; everything between them is the
// template's printed text, the same in every copy. The main part of a copy is deflated around
// that shared text (SkeletonDeflater), whose repeats are found once for all the copies.
//
// A spliced template and its copies belong to one thread at a time; a copy keeps its spliced
// template, and that its template, alive.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "formats/docx/prepared_template.h"
#include "formats/package/skeleton_deflater.h"
#include "merge/line_sink.h"
#include "merge/place_plan.h"
#include "merge/replace_dict.h"

namespace quorvane {

class SplicedTemplate;

// One filled-in copy, ready to be packaged.
class SplicedCopy {
public:
    // The whole package: the parts DocxDocument::to_bytes gives for the template opened and
    // changed, equal once unpacked, though not zipped byte for byte alike.
    std::string to_bytes() const;

private:
    friend class SplicedTemplate;
    explicit SplicedCopy(std::shared_ptr<const SplicedTemplate> source) : source_(std::move(source)) {}

    // The text going after piece `piece`, [begin, end) of values_.
    struct PutAfter {
        std::size_t piece;
        std::size_t begin;
        std::size_t end;
    };
    // The text replacing piece `piece`, and leaving the next `emptied` pieces out.
    struct Replaced {
        std::size_t piece;
        std::size_t emptied;
        std::string text;
    };

    std::shared_ptr<const SplicedTemplate> source_;
    std::string values_;
    std::vector<PutAfter> put_after_;
    std::vector<Replaced> replaced_;
};

class SplicedTemplate : public std::enable_shared_from_this<SplicedTemplate> {
public:
    // For the records whose keys are `keys`. `source` must be splicable.
    static std::shared_ptr<const SplicedTemplate> make(std::shared_ptr<const PreparedTemplate> source,
                                                       ReplaceDict::Keys keys);

    const ReplaceDict::Keys& keys() const { return keys_; }

    // check_and_change of `record` on the template: the same trace lines, and the copy holds
    // the same document.
    SplicedCopy fill(const ReplaceDict& record, const LineSink& trace) const;

private:
    friend class SplicedCopy;
    SplicedTemplate(std::shared_ptr<const PreparedTemplate> source, ReplaceDict::Keys keys);

    std::shared_ptr<const PreparedTemplate> source_;
    ReplaceDict::Keys keys_;
    // The places in which some key occurs, in visiting order, each with its plan and the
    // skeleton pieces it spans: its plan's pieces, or its own printed text.
    std::vector<std::size_t> places_;
    std::vector<PlacePlan> plans_;
    std::vector<std::size_t> first_piece_;
    std::vector<std::size_t> piece_count_;
    std::unique_ptr<SkeletonDeflater> deflater_;
};

}  // namespace quorvane
