// A template read once for many filled-in copies, each of which changes a few of the places
// the marker replacement visits: the runs of body paragraphs and the cells of body tables.
//
// The template's main part is parsed once and printed once, and every place is located in the
// printed text. A copy takes each place it changes out of the template on its own, changes it
// through the usual Run and Cell operations and prints it; put in place of the original in the
// template's printed text, that gives what saving the template, opened and changed the same
// way, would have written.
//
// This is guarded: the printed text must read back to itself, and each place printed on its
// own must equal its range of the text. A template that fails the guard, whose main part is
// not UTF-8, or that binds content controls to custom XML (a change inside one changes the
// control's properties too), is not splicable, and its copies must be made by opening it afresh.
//
// One template and its copies belong to one thread at a time; a copy must not outlive its
// template.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/docx/document.h"
#include "formats/package/skeleton_deflater.h"

namespace pugi {
class xml_document;
}

namespace quorvane {

class ZipFrame;

// The largest main part a template may have and still be splicable. Splicing holds the printed
// text, its marked copy, the places and the deflater's tables: some 25 bytes of memory for each
// byte of the part (a 10 MB part took 266 MiB, a 59 MB one 1,500 MiB), where a template opened
// afresh for each copy takes under 7 (59 MB: 391 MiB; a 250 MB part of long texts: 986 MiB).
// Beyond this size copies are made the plain way, which gives the same documents, so that any
// template accepted is filled within 1 GiB.
inline constexpr std::size_t kMaxSplicedPartBytes = std::size_t{16} << 20;

class PreparedTemplate {
public:
    enum class PlaceKind : unsigned char { run, cell };
    struct Place {
        PlaceKind kind;
        // A run: its place in its paragraph, from 1. A cell: the number of its table among the
        // body tables, from 1.
        std::size_t number;
        // Its text in the template, as Run::text() or Cell::text() reads it.
        std::string text;
    };

    // Reads the template from its bytes, as DocxDocument::from_bytes does, with its failures.
    PreparedTemplate(std::string bytes, const std::string& name);
    PreparedTemplate(const PreparedTemplate&) = delete;
    PreparedTemplate& operator=(const PreparedTemplate&) = delete;
    ~PreparedTemplate();

    bool can_splice() const { return can_splice_; }
    // The runs of the body paragraphs, paragraph by paragraph, then the cells of the body
    // tables, table by table and row by row: the order of visit_places, which check_and_change
    // follows too.
    const std::vector<Place>& places() const { return places_; }
    std::size_t table_count() const { return table_count_; }

    // The printed main part, and the range [first, second) of place `place` in it.
    const std::string& printed() const { return text_; }
    std::pair<std::size_t, std::size_t> range(std::size_t place) const { return ranges_.at(place); }
    // The package with `main_part`, already deflated, as its main part. The template must be
    // splicable. Throws Error when the package cannot be built.
    std::string package_with(const SkeletonDeflater::Deflated& main_part) const;

private:
    friend class TemplateCopy;

    // Finds every place's range in the printed main part, and makes the template splicable
    // when the guard holds; these are its steps.
    void locate_places();
    static std::string mark_opening();
    std::string printed_with_marks(docx::DocxParts& parts) const;
    bool take_ranges_from(const std::string& marked);
    bool places_print_as_their_ranges() const;
    bool prints_back_as_itself(const docx::DocxParts& parts) const;

    DocxDocument document_;
    std::vector<Place> places_;
    std::vector<pugi::xml_node_struct*> place_nodes_;
    std::size_t table_count_ = 0;
    // The printed main part and each place's range [first, second) in it.
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> ranges_;
    // The package with every part but the main one, into which copies put theirs.
    std::unique_ptr<ZipFrame> frame_;
    bool can_splice_ = false;
};

// Copies of places of a splicable template, to change.
class TemplateCopy {
public:
    // `source` must be splicable: std::logic_error otherwise.
    explicit TemplateCopy(const PreparedTemplate& source);
    TemplateCopy(TemplateCopy&&) noexcept;
    ~TemplateCopy();

    // The copy's own run or cell at `place` (an index into places()), to change. Asking for
    // the same place again gives the same copy.
    Run run(std::size_t place);
    Cell cell(std::size_t place);
    // The copy of `place`, taken before, as the main part prints it.
    std::string printed(std::size_t place) const;

private:
    pugi::xml_node_struct* take(std::size_t place);

    const PreparedTemplate* source_;
    std::unique_ptr<pugi::xml_document> scratch_;
    // The places taken, by index, with their copies.
    std::vector<std::pair<std::size_t, pugi::xml_node_struct*>> taken_;
};

}  // namespace quorvane
