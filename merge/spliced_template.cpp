/*
 * Lays the template's printed text out once as a skeleton of pieces, then describes each filled
 * copy by what goes after or in place of those pieces. The constructor picks the places that hold
 * a key and numbers their pieces; fill() visits these places and notes the values in a
 * SplicedCopy; to_bytes() turns the notes into one entry per piece, deflates them and packages the
 * result. Piece numbers tie the three together, so a change to the layout in the constructor must
 * be matched in fill().
 */
#include "merge/spliced_template.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "merge/check_and_change.h"
#include "texts/texts.h"

namespace quorvane {

std::string SplicedCopy::to_bytes() const
{
    const SplicedTemplate& source = *source_;
    std::vector<SkeletonDeflater::PieceText> texts(source.deflater_->piece_count());
    // Values are kept as offsets because values_ grows, and may move, while fill() runs. Views are
    // made here, once it has its final content.
    for (const PutAfter& put : put_after_) {
        texts[put.piece].put_after = std::string_view(values_).substr(put.begin, put.end - put.begin);
    }
    for (const Replaced& replaced : replaced_) {
        // Leaves out all the pieces of the place and puts the new text at the first: piece 4 with
        // `emptied` 2 drops pieces 4, 5 and 6.
        for (std::size_t piece = replaced.piece; piece <= replaced.piece + replaced.emptied; ++piece) {
            texts[piece].kept = false;
        }
        texts[replaced.piece].replacement = replaced.text;
    }
    return source.source_->package_with(source.deflater_->deflate(texts));
}

std::shared_ptr<const SplicedTemplate> SplicedTemplate::make(std::shared_ptr<const PreparedTemplate> source,
                                                             ReplaceDict::Keys keys)
{
    // The constructor is private, out of make_shared's reach. The object must be owned by a
    // shared_ptr, as fill() calls shared_from_this().
    return std::shared_ptr<const SplicedTemplate>(new SplicedTemplate(std::move(source), std::move(keys)));
}

SplicedTemplate::SplicedTemplate(std::shared_ptr<const PreparedTemplate> source, ReplaceDict::Keys keys)
    : source_(std::move(source)), keys_(std::move(keys))
{
    // A place in which no key occurs stays as it is: a key can only come to occur there
    // through the replacement of another.
    const auto& places = source_->places();
    for (std::size_t place = 0; place < places.size(); ++place) {
        if (keys_->any_occurs(places[place].text)) {
            places_.push_back(place);
            plans_.emplace_back(*source_, place, keys_);
        }
    }

    // The skeleton follows the printed text, in which runs and cells may alternate.
    std::vector<std::size_t> in_text_order(places_.size());
    // Indexes are sorted, not places_ itself: fill() needs the visiting order for its trace lines.
    std::iota(in_text_order.begin(), in_text_order.end(), std::size_t(0));
    std::sort(in_text_order.begin(), in_text_order.end(), [&](std::size_t a, std::size_t b) {
        return source_->range(places_[a]).first < source_->range(places_[b]).first;
    });
    first_piece_.resize(places_.size());
    piece_count_.resize(places_.size());
    const std::string& text = source_->printed();
    std::string skeleton;
    skeleton.reserve(text.size());
    std::vector<SkeletonDeflater::Piece> pieces;
    std::size_t copied = 0;
    for (const std::size_t index : in_text_order) {
        // The text before a place is a piece of its own, even when empty. The subtraction relies
        // on ranges that do not overlap.
        const auto [first, second] = source_->range(places_[index]);
        // Values only ever go after a plan's pieces but its last.
        pieces.push_back({first - copied, true, true});
        skeleton.append(text, copied, first - copied);
        // With one place at [30, 50) and a plan of three pieces, piece 0 is the text before it,
        // pieces 1 to 3 are the plan's and piece 4 follows.
        first_piece_[index] = pieces.size();
        if (plans_[index].usable()) {
            for (const std::string& piece : plans_[index].pieces()) {
                pieces.push_back({piece.size(), false, false});
                skeleton.append(piece);
            }
            pieces.back().joined_to_next = true;
            piece_count_[index] = plans_[index].pieces().size();
        } else {
            // Without a usable plan the place's printed text is a single piece, to be kept or
            // replaced whole.
            pieces.push_back({second - first, false, true});
            skeleton.append(text, first, second - first);
            piece_count_[index] = 1;
        }
        copied = second;
    }
    pieces.push_back({text.size() - copied, true});
    skeleton.append(text, copied);
    deflater_ = std::make_unique<SkeletonDeflater>(std::move(skeleton), std::move(pieces));
}

SplicedCopy SplicedTemplate::fill(const ReplaceDict& record, const LineSink& trace) const
{
    SplicedCopy copy(shared_from_this());
    // Only the places no plan fills are taken out as elements; most records take none.
    std::optional<TemplateCopy> elements;
    const PlanValues values(record);
    const auto& places = source_->places();
    std::size_t tables_scanned = 0;
    // Also writes the lines of tables in which no key occurs: if the first cell visited is in
    // table 3, the lines for tables 1, 2 and 3 come before its own. The call after the loop adds
    // those of the remaining tables.
    const auto scan_tables_up_to = [&](std::size_t table_number) {
        while (tables_scanned < table_number) {
            trace(texts::table_scan_line(++tables_scanned));
        }
    };
    std::vector<std::size_t> ends;
    for (std::size_t index = 0; index < places_.size(); ++index) {
        const std::size_t place = places_[index];
        const PreparedTemplate::Place& where = places[place];
        if (where.kind == PreparedTemplate::PlaceKind::cell) {
            scan_tables_up_to(where.number);
        }
        ends.clear();
        std::size_t begin = copy.values_.size();
        if (plans_[index].fill(values, trace, copy.values_, ends)) {
            // Each value starts where the one before it ended: from 10, the ends 14, 14 and 20
            // give [10, 14), an empty text and [14, 20).
            for (std::size_t slot = 0; slot < ends.size(); ++slot) {
                copy.put_after_.push_back({first_piece_[index] + slot, begin, ends[slot]});
                begin = ends[slot];
            }
            continue;
        }
        // Made at the first place that needs it and used again for later ones in the same record.
        if (!elements) {
            elements.emplace(*source_);
        }
        if (where.kind == PreparedTemplate::PlaceKind::run) {
            Run run = elements->run(place);
            change_run(run, where.number, record, trace);
        } else {
            Cell cell = elements->cell(place);
            change_cell(cell, where.number, record, trace);
        }
        copy.replaced_.push_back({first_piece_[index], piece_count_[index] - 1, elements->printed(place)});
    }
    scan_tables_up_to(source_->table_count());
    return copy;
}

}  // namespace quorvane
