/*
 * Finds out whether a template can be filled by swapping byte ranges of its printed main part, and
 * serves the copies that do so. The constructor lists the places, and locate_places works out each
 * one's range in text_; can_splice_ is set once all checks have passed. One index names the same
 * place in places_, place_nodes_ and ranges_. A TemplateCopy copies a place into its own scratch
 * tree when first asked for it, lets the caller change it as a Run or Cell, and prints it, so the
 * template's tree stays as it was. package_with then puts a finished main part into the frame.
 */
#include "formats/docx/prepared_template.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

#include "formats/docx/package_writer.h"
#include "formats/docx/parts.h"
#include "formats/docx/places.h"
#include "formats/errors.h"
#include "formats/package/zip_records.h"

namespace quorvane {

using docx::append_node_text;
using docx::DocxPackageWriter;
using docx::DocxParts;
using docx::main_part_text;
using docx::parse_main_part;

namespace {

// Stands before and after each place while the main part is printed once with them, to tell
// where the place lies; printed as "<?quorvane-place N?>", N the place's index.
constexpr std::string_view kMarkName = "quorvane-place";

// No offset in a text can equal npos, so it marks an end of a range that has not been found yet.
constexpr std::size_t kUnset = std::string::npos;

// The local name of a content control's binding to custom XML.
constexpr std::string_view kBindingName = "dataBinding";

}  // namespace

PreparedTemplate::PreparedTemplate(std::string bytes, const std::string& name)
    : document_(DocxDocument::from_bytes(std::move(bytes), name))
{
    // Node and text are pushed together to keep the indexes equal. The nodes point into
    // document_'s tree and are valid while it lives. table_count_ ends up as the number of the
    // last table.
    visit_places(document_,
                 {
                     .run =
                         [&](Run& run, std::size_t run_number) {
                             places_.push_back({PlaceKind::run, run_number, run.text()});
                             place_nodes_.push_back(docx::TreeAccess::node_of(run));
                         },
                     .table = [&](std::size_t table_number) { table_count_ = table_number; },
                     .cell =
                         [&](Cell& cell, std::size_t table_number) {
                             places_.push_back({PlaceKind::cell, table_number, cell.text()});
                             place_nodes_.push_back(docx::TreeAccess::node_of(cell));
                         },
                 });
    locate_places();
}

PreparedTemplate::~PreparedTemplate() = default;

void PreparedTemplate::locate_places()
{
    DocxParts& parts = docx::TreeAccess::parts_of(document_);
    // Places are printed as UTF-8 by append_node_text, so their ranges could not match a main part
    // in another encoding.
    if (parts.document_encoding != pugi::encoding_utf8 || parts.document_buffer.size() > kMaxSplicedPartBytes) {
        return;
    }
    text_ = main_part_text(parts);
    // A mark already in the text could not be told from those put in to find the places.
    if (text_.find(mark_opening()) != std::string::npos) {
        return;
    }
    // A change inside a content control bound to custom XML also removes the binding, outside
    // the changed place (Run::replace_all): a copy is more than its places spliced in. Such
    // templates are rare enough to be filled the plain way; any mention of a binding counts.
    if (text_.find(kBindingName) != std::string::npos) {
        return;
    }
    // The order matters: the second check reads the ranges that the first one fills in.
    if (!take_ranges_from(printed_with_marks(parts)) || !places_print_as_their_ranges() ||
        !prints_back_as_itself(parts)) {
        return;
    }
    // Built last, since it reads the stored parts and deflates the markup anew; a template that
    // failed a check is spared that work.
    frame_ = std::make_unique<ZipFrame>(DocxPackageWriter(parts, DocxPackageWriter::StoredMarkup::Smallest).frame());
    can_splice_ = true;
}

std::string PreparedTemplate::mark_opening()
{
    return "<?" + std::string(kMarkName) + " ";
}

// Puts the marks into the document's own tree, prints it and takes them out again. They must all
// go, because the later checks and the copies use the same tree.
std::string PreparedTemplate::printed_with_marks(DocxParts& parts) const
{
    std::vector<pugi::xml_node> marks;
    marks.reserve(2 * place_nodes_.size());
    for (std::size_t index = 0; index < place_nodes_.size(); ++index) {
        const pugi::xml_node place(place_nodes_[index]);
        pugi::xml_node parent = place.parent();
        // Each mark stands directly beside its place, so for neighbours 0 and 1 the marks read 0,
        // 0, 1, 1 and the ranges touch without overlapping.
        for (pugi::xml_node mark :
             {parent.insert_child_before(pugi::node_pi, place), parent.insert_child_after(pugi::node_pi, place)}) {
            mark.set_name(std::string(kMarkName).c_str());
            mark.set_value(std::to_string(index).c_str());
            marks.push_back(mark);
        }
    }
    std::string marked = main_part_text(parts);
    for (pugi::xml_node mark : marks) {
        mark.parent().remove_child(mark);
    }
    return marked;
}

bool PreparedTemplate::take_ranges_from(const std::string& marked)
{
    // The marked text without its marks must be the text itself; each mark's place there is
    // where its place begins or ends.
    const std::string opening = mark_opening();
    // Offsets are counted in the text without marks: if 40 bytes precede a place that prints as
    // 25, its first mark gives 40 and its second 65.
    ranges_.assign(place_nodes_.size(), {kUnset, kUnset});
    std::string unmarked;
    unmarked.reserve(text_.size());
    std::size_t copied = 0;
    for (std::size_t found = marked.find(opening); found != std::string::npos; found = marked.find(opening, copied)) {
        unmarked.append(marked, copied, found - copied);
        const char* digits = marked.data() + found + opening.size();
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(digits, marked.data() + marked.size(), index);
        // The index is checked before it is used on ranges_, and the digits must be followed at
        // once by the end of the mark.
        if (error != std::errc() || index >= ranges_.size() ||
            std::string_view(end, static_cast<std::size_t>(marked.data() + marked.size() - end)).substr(0, 2) != "?>") {
            return false;
        }
        auto& [first, second] = ranges_[index];
        if (first == kUnset) {
            first = unmarked.size();
        } else if (second == kUnset) {
            second = unmarked.size();
        } else {
            // A third mark with the same index fits no range.
            return false;
        }
        // Goes on behind the two characters that close the mark.
        copied = static_cast<std::size_t>(end - marked.data()) + 2;
    }
    unmarked.append(marked, copied);
    // Equality shows that the marks changed nothing else in the printed text, so the offsets hold
    // for text_ itself.
    return unmarked == text_;
}

bool PreparedTemplate::places_print_as_their_ranges() const
{
    std::string printed;
    for (std::size_t index = 0; index < place_nodes_.size(); ++index) {
        const auto [first, second] = ranges_[index];
        // Fewer than two marks were found for this place.
        if (second == kUnset) {
            return false;
        }
        printed.clear();
        append_node_text(pugi::xml_node(place_nodes_[index]), printed);
        // TemplateCopy::printed prints the same way, so an unchanged copy put into this range
        // gives back the same bytes.
        if (std::string_view(text_).substr(first, second - first) != printed) {
            return false;
        }
    }
    return true;
}

bool PreparedTemplate::prints_back_as_itself(const DocxParts& parts) const
{
    DocxParts reread;
    reread.name = parts.name;
    reread.main_part = parts.main_part;
    // A copy, because parsing in place overwrites the buffer while text_ is still needed for the
    // comparison.
    reread.document_buffer = text_;
    try {
        parse_main_part(reread);
    } catch (const Error&) {
        // Text that cannot be read back makes the template unfit for splicing instead of making
        // the constructor fail.
        return false;
    }
    return main_part_text(reread) == text_;
}

std::string PreparedTemplate::package_with(const SkeletonDeflater::Deflated& main_part) const
{
    // frame_ is set only for a splicable template, so this also keeps a null frame from being
    // used.
    if (!can_splice_) {
        throw std::logic_error("only a splicable template is written around a deflated main part");
    }
    // crc32 and size belong to the text before deflating, as a zip entry states them.
    return frame_->with(zip::kDeflated, main_part.crc32, main_part.size, main_part.bytes);
}

// Keeps a pointer to the template, which must outlive the copy and stay where it is.
TemplateCopy::TemplateCopy(const PreparedTemplate& source)
    : source_(&source), scratch_(std::make_unique<pugi::xml_document>())
{
    if (!source.can_splice()) {
        throw std::logic_error("a template copy needs a splicable template");
    }
}

// The scratch tree lives on the heap and just changes owner, so the nodes in taken_ stay valid
// after a move.
TemplateCopy::TemplateCopy(TemplateCopy&&) noexcept = default;
TemplateCopy::~TemplateCopy() = default;

// Asking for a place again returns the node copied the first time, so changes add up. An index
// past the last place throws std::out_of_range.
pugi::xml_node_struct* TemplateCopy::take(std::size_t place)
{
    for (const auto& [taken, node] : taken_) {
        if (taken == place) {
            return node;
        }
    }
    // The copy has no ancestors from the template, so a change to it cannot reach a content
    // control around the place; that is why locate_places turns away templates that mention a
    // binding.
    pugi::xml_node copy = scratch_->append_copy(pugi::xml_node(source_->place_nodes_.at(place)));
    taken_.emplace_back(place, copy.internal_object());
    return copy.internal_object();
}

Run TemplateCopy::run(std::size_t place)
{
    return docx::TreeAccess::run_at(take(place));
}

Cell TemplateCopy::cell(std::size_t place)
{
    return docx::TreeAccess::cell_at(take(place));
}

std::string TemplateCopy::printed(std::size_t place) const
{
    for (const auto& [taken, node] : taken_) {
        if (taken == place) {
            std::string text;
            append_node_text(pugi::xml_node(node), text);
            return text;
        }
    }
    // A place that was not taken is unchanged, and its text already stands in its range of the
    // template.
    throw std::logic_error("only a place taken from the template can be printed");
}

}  // namespace quorvane
