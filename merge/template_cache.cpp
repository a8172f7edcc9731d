/*
 * Holds the template last read and makes each copy either by splicing or by opening the document
 * afresh. read() must succeed before fill() is called; on the spliced way it keeps the prepared
 * template as long as path and bytes stay the same. fill() renews the splicing plans when the
 * record's key set changes, and wraps either kind of copy in a FilledDocument.
 */
#include "merge/template_cache.h"

#include <string_view>

#include "formats/file_system.h"
#include "merge/check_and_change.h"

namespace quorvane {

std::string FilledDocument::to_bytes() const
{
    return std::visit([](const auto& document) { return document.to_bytes(); }, document_);
}

FillWay fill_way_named(const char* quorvane_plain)
{
    return quorvane_plain != nullptr && std::string_view(quorvane_plain) == "1" ? FillWay::Plain : FillWay::Spliced;
}

void TemplateCache::read(const std::string& path)
{
    read(path, read_file(path));
}

void TemplateCache::read(const std::string& path, std::string bytes)
{
    if (way_ == FillWay::Plain) {
        // Opened afresh for every record, with nothing kept of earlier ones.
        path_ = path;
        bytes_ = std::make_shared<const std::string>(std::move(bytes));
        opened_ = DocxDocument::from_bytes(*bytes_, path_);
        return;
    }
    // Both flags are unset after a read that threw, as they are cleared before parsing, so the
    // same bytes are then parsed again instead of being taken as ready.
    if ((prepared_ || opened_afresh_) && path == path_ && bytes == *bytes_) {
        return;
    }
    prepared_.reset();
    spliced_.reset();
    opened_afresh_ = false;
    path_ = path;
    bytes_ = std::make_shared<const std::string>(std::move(bytes));
    prepared_ = std::make_shared<const PreparedTemplate>(*bytes_, path_);
    if (!prepared_->can_splice()) {
        // Its tree is let go: every copy opens the template afresh, and a large template
        // would otherwise be held twice.
        prepared_.reset();
        opened_afresh_ = true;
    }
}

void TemplateCache::prepare_for(const ReplaceDict::Keys& keys)
{
    if (way_ == FillWay::Plain || !prepared_) {
        return;
    }
    // Compares the pointers, not the key texts: equal keys held in another KeySet make the plans
    // anew.
    if (!spliced_ || spliced_->keys() != keys) {
        spliced_ = SplicedTemplate::make(prepared_, keys);
    }
}

FilledDocument TemplateCache::fill(const ReplaceDict& record, const LineSink& trace)
{
    if (way_ == FillWay::Plain || opened_afresh_) {
        // Filling changes the document, so the one opened by read() serves a single fill. The
        // reset is needed because a moved-from optional still counts as holding a value.
        DocxDocument document = opened_ ? std::move(*opened_) : DocxDocument::from_bytes(*bytes_, path_);
        opened_.reset();
        check_and_change(document, record, trace);
        return FilledDocument(std::move(document));
    }
    prepare_for(record.shared_keys());
    return FilledDocument(spliced_->fill(record, trace));
}

}  // namespace quorvane
