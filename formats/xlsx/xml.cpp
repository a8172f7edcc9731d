#include "formats/xlsx/xml.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "formats/package/xml_check_beside.h"
#include "formats/utf8.h"
#include "formats/package/xml_part.h"
#include "formats/xlsx/string_escapes.h"

namespace quorvane::xlsx {
namespace {

// Escapes and line ends are resolved as XML requires; text that is only whitespace is kept
// where it is an element's whole content (a cell may hold just a space), and dropped where
// it only indents. No document type processing: nothing is expanded or fetched.
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute |
    pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

// Small enough that a batch and its parsed tree stay a few megabytes, large enough that the
// cost of a batch is lost in its content.
constexpr std::size_t kBatchBytes = 1 << 18;

// Reads a part as it streams in, as a flat sequence of tags: just enough to find element
// boundaries, so that the content of one container element can go out in batches of whole
// children while everything else is kept to be checked as one small document. pugixml checks
// everything else when the pieces are parsed. Offsets in messages count from the part's start.
class BatchReader {
public:
    BatchReader(const Package& package, std::string_view part, std::string_view container,
                int container_depth, const std::function<void(const pugi::xml_node& batch)>& take_batch)
        : package_(package), part_(part), container_(container),
          container_depth_(container_depth), take_batch_(take_batch)
    {
    }

    void feed(std::string_view chunk)
    {
        buffer_.append(chunk);
        scan(false);
    }

    // The part has ended: checks what lies outside the container and parses it into `outer`.
    void finish(pugi::xml_document& outer)
    {
        scan(true);
        if (phase_ == Phase::Inside) {
            fail("the part ends inside <" + std::string(container_) + ">");
        }
        outer_.append(buffer_);
        const PartTreeBudget budget;
        auto result = outer.load_buffer(outer_.data(), outer_.size(), kParseOptions,
                                        pugi::encoding_utf8);
        if (!result) {
            if (static_cast<std::size_t>(result.offset) >= content_begin_) {
                result.offset += static_cast<std::ptrdiff_t>(content_end_ - content_begin_);
            }
            fail_part_xml(package_.name(), part_, result, 0);
        }
    }

private:
    enum class Kind { Start, End, Empty, Other };
    enum class Phase { Before, Inside, After };
    struct Tag {
        Kind kind = Kind::Other;
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string_view name;
    };

    [[noreturn]] void fail(const std::string& cause) const
    {
        package_.fail(part_, "not well-formed XML (" + cause + ")");
    }

    void scan(bool at_end)
    {
        Tag tag;
        while (next_tag(tag, at_end)) {
            const bool opens = tag.kind == Kind::Start || tag.kind == Kind::Empty;
            if (phase_ == Phase::Before) {
                if (opens && depth_ == container_depth_ && !container_.empty() &&
                    local_name(tag.name) == container_) {
                    content_begin_ = base_ + tag.end;
                    keep_outside(tag.end);
                    if (tag.kind == Kind::Empty) {
                        content_end_ = content_begin_;
                        phase_ = Phase::After;
                    } else {
                        phase_ = Phase::Inside;
                    }
                } else if (tag.kind == Kind::Start) {
                    ++depth_;
                } else if (tag.kind == Kind::End) {
                    --depth_;
                }
            } else if (phase_ == Phase::Inside) {
                if (tag.kind == Kind::Start) {
                    ++depth_in_content_;
                } else if (tag.kind == Kind::End) {
                    if (depth_in_content_ == 0) {
                        take_batch(tag.begin);
                        content_end_ = base_;
                        phase_ = Phase::After;
                    } else if (--depth_in_content_ == 0 && tag.end >= kBatchBytes) {
                        take_batch(tag.end);
                    }
                } else if (depth_in_content_ == 0 && tag.end >= kBatchBytes) {
                    // Empty children, comments and CDATA end a batch too, or a container of
                    // nothing else would go out as one batch of millions of nodes.
                    take_batch(tag.end);
                }
            }
        }
        if (phase_ != Phase::Inside) {
            keep_outside(position_);
        }
        if (at_end && position_ < buffer_.size()) {
            fail("unclosed markup at offset " + std::to_string(base_ + position_));
        }
    }

    // Parses the content [0, end) of the buffer as a batch and drops it.
    void take_batch(std::size_t end)
    {
        if (end > 0) {
            pugi::xml_document batch;
            const PartTreeBudget budget;
            const auto result = batch.load_buffer_inplace(buffer_.data(), end,
                                                          kParseOptions | pugi::parse_fragment,
                                                          pugi::encoding_utf8);
            if (!result) {
                fail_part_xml(package_.name(), part_, result, base_);
            }
            take_batch_(batch);
        }
        drop_front(end);
    }

    // Moves [0, end) of the buffer to what is checked as one document at the end.
    void keep_outside(std::size_t end)
    {
        outer_.append(buffer_, 0, end);
        drop_front(end);
    }

    void drop_front(std::size_t count)
    {
        buffer_.erase(0, count);
        base_ += count;
        position_ -= count;
        if (pending_ != std::string::npos) {
            pending_ -= count;
            resume_ -= count;
        }
    }

    // The next whole tag at or after position_; false when the buffer ends first, leaving
    // position_ at the unfinished tag so that it is scanned again with more bytes.
    bool next_tag(Tag& tag, bool at_end)
    {
        const std::size_t begin = buffer_.find('<', position_);
        if (begin == std::string::npos) {
            position_ = buffer_.size();
            return false;
        }
        position_ = begin;
        const std::string_view rest = std::string_view(buffer_).substr(begin);
        // The longest opening to tell kinds apart is "<![CDATA[".
        if (rest.size() < 9 && !at_end) {
            return false;
        }
        tag = Tag{};
        tag.begin = begin;
        std::optional<std::size_t> end;
        if (rest.starts_with("<!--")) {
            end = end_of(begin, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            end = end_of(begin, "]]>");
        } else if (rest.starts_with("<?")) {
            end = end_of(begin, "?>");
        } else if (rest.starts_with("</")) {
            end = end_of(begin, ">");
            tag.kind = Kind::End;
        } else {
            end = end_of_start_tag(begin);
            tag.kind = Kind::Start;
        }
        if (!end) {
            return false;
        }
        tag.end = *end;
        if (tag.kind == Kind::Start && buffer_[tag.end - 2] == '/') {
            tag.kind = Kind::Empty;
        }
        if (tag.kind != Kind::Other) {
            tag.name = name_at(begin + (tag.kind == Kind::End ? 2 : 1), tag.end);
        }
        position_ = tag.end;
        return true;
    }

    std::optional<std::size_t> end_of(std::size_t begin, std::string_view terminator)
    {
        const std::size_t from = pending_ == begin ? resume_ : begin + 1;
        const std::size_t found = buffer_.find(terminator, from);
        if (found == std::string::npos) {
            pending_ = begin;
            resume_ = std::max(from, buffer_.size() - std::min(buffer_.size(), terminator.size() - 1));
            return std::nullopt;
        }
        pending_ = std::string::npos;
        return found + terminator.size();
    }

    // Attribute values may hold ">" in quotes.
    std::optional<std::size_t> end_of_start_tag(std::size_t begin)
    {
        std::size_t at = pending_ == begin ? resume_ : begin + 1;
        char quote = pending_ == begin ? quote_ : '\0';
        for (; at < buffer_.size(); ++at) {
            const char c = buffer_[at];
            if (quote != '\0') {
                quote = c == quote ? '\0' : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                pending_ = std::string::npos;
                return at + 1;
            }
        }
        pending_ = begin;
        resume_ = at;
        quote_ = quote;
        return std::nullopt;
    }

    std::string_view name_at(std::size_t begin, std::size_t end) const
    {
        static constexpr std::array<bool, 256> kEndsName = [] {
            std::array<bool, 256> ends{};
            for (const unsigned char c : std::string_view(" \t\r\n/>")) {
                ends[c] = true;
            }
            return ends;
        }();
        std::size_t stop = begin;
        while (stop < end && !kEndsName[static_cast<unsigned char>(buffer_[stop])]) {
            ++stop;
        }
        return std::string_view(buffer_).substr(begin, stop - begin);
    }

    const Package& package_;
    std::string_view part_;
    std::string_view container_;
    int container_depth_;
    const std::function<void(const pugi::xml_node& batch)>& take_batch_;

    Phase phase_ = Phase::Before;
    int depth_ = 0;
    int depth_in_content_ = 0;
    // The unpacked bytes not yet passed on; buffer_[0] is at offset base_ of the part.
    std::string buffer_;
    std::size_t base_ = 0;
    std::size_t position_ = 0;
    // A tag whose end has not arrived yet: where it begins, where to look on, and the quote
    // its scan stopped in.
    std::size_t pending_ = std::string::npos;
    std::size_t resume_ = 0;
    char quote_ = '\0';
    // Everything outside the container's content, and where that content stood.
    std::string outer_;
    std::size_t content_begin_ = std::string::npos;
    std::size_t content_end_ = std::string::npos;
};

}  // namespace

pugi::xml_document parse_part(const Package& package, std::string_view part)
{
    pugi::xml_document document;
    parse_in_batches(package, part, "", 0, {}, &document);
    return document;
}

void parse_in_batches(const Package& package, std::string_view part, std::string_view container,
                      int container_depth,
                      const std::function<void(const pugi::xml_node& batch)>& take_batch,
                      pugi::xml_document* outer)
{
    XmlCheckBeside checker(package.name(), part);
    BatchReader reader(package, part, container, container_depth, take_batch);
    // Parts may be UTF-16, as the package format allows; the reader takes UTF-8.
    Utf8Stream utf8([&](std::string_view chunk) { reader.feed(chunk); });
    try {
        package.stream(part, [&](std::string_view chunk) {
            checker.feed(chunk);
            utf8.feed(chunk);
        });
    } catch (...) {
        checker.throw_failure_so_far();
        throw;
    }
    checker.finish();
    pugi::xml_document rest;
    reader.finish(outer != nullptr ? *outer : rest);
}

pugi::xml_node child_named(const pugi::xml_node& node, std::string_view name)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && local_name(child) == name) {
            return child;
        }
    }
    return {};
}

const char* attribute_value(const pugi::xml_node& node, std::string_view name)
{
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        // Compared without measuring the attribute's name first.
        const char* candidate = attribute.name();
        if (std::strncmp(candidate, name.data(), name.size()) == 0 && candidate[name.size()] == '\0') {
            return attribute.value();
        }
    }
    return nullptr;
}

std::string text_of(const pugi::xml_node& element)
{
    // Parsing embeds the first piece of text in the element; later pieces (after a comment or
    // around a CDATA section) are child nodes.
    std::string text = element.value();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

std::string string_item_text(const pugi::xml_node& item)
{
    std::string text;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        const std::string_view name = local_name(child);
        if (name == "t") {
            text += decode_string_escapes(text_of(child));
        } else if (name == "r") {
            text += decode_string_escapes(text_of(child_named(child, "t")));
        }
    }
    return text;
}

}  // namespace quorvane::xlsx
