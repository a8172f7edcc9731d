#include "merge/template_cache.h"

#include "formats/file_system.h"
#include "merge/check_and_change.h"
#include "texts/texts.h"

namespace quorvane {

void FilledDocument::save(const std::string& path) const
{
    std::visit([&](const auto& document) { document.save(path); }, document_);
}

std::string FilledDocument::to_bytes() const
{
    return std::visit([](const auto& document) { return document.to_bytes(); }, document_);
}

void TemplateCache::read(const std::string& path)
{
    std::string bytes = read_file(path);
    if (prepared_ && path == path_ && bytes == bytes_) {
        return;
    }
    prepared_.reset();
    screened_keys_.reset();
    path_ = path;
    bytes_ = std::move(bytes);
    prepared_ = std::make_unique<PreparedTemplate>(bytes_, path_);
}

FilledDocument TemplateCache::fill(const ReplaceDict& record, const LineSink& trace)
{
    if (!prepared_->can_splice()) {
        DocxDocument document = DocxDocument::from_bytes(bytes_, path_);
        check_and_change(document, record, trace);
        return FilledDocument(std::move(document));
    }

    const auto& places = prepared_->places();
    if (screened_keys_ != record.shared_keys()) {
        // A place in which no key occurs stays as it is: a key can only come to occur there
        // through the replacement of another.
        screened_keys_ = record.shared_keys();
        screened_places_.clear();
        plans_.clear();
        for (std::size_t place = 0; place < places.size(); ++place) {
            if (screened_keys_->any_occurs(places[place].text)) {
                screened_places_.push_back(place);
                plans_.emplace_back(*prepared_, place, screened_keys_);
            }
        }
    }

    TemplateCopy copy(*prepared_);
    std::size_t tables_scanned = 0;
    const auto scan_tables_up_to = [&](std::size_t table_number) {
        while (tables_scanned < table_number) {
            trace(texts::table_scan_line(++tables_scanned));
        }
    };
    const PlanValues values(record);
    std::string planned;
    for (std::size_t screened = 0; screened < screened_places_.size(); ++screened) {
        const std::size_t place = screened_places_[screened];
        const PreparedTemplate::Place& where = places[place];
        if (where.kind == PreparedTemplate::PlaceKind::cell) {
            scan_tables_up_to(where.number);
        }
        if (plans_[screened].fill(values, trace, planned)) {
            copy.put(place, std::move(planned));
        } else if (where.kind == PreparedTemplate::PlaceKind::run) {
            Run run = copy.run(place);
            change_run(run, where.number, record, trace);
        } else {
            Cell cell = copy.cell(place);
            change_cell(cell, where.number, record, trace);
        }
    }
    scan_tables_up_to(prepared_->table_count());
    return FilledDocument(std::move(copy));
}

}  // namespace quorvane
