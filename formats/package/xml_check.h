// Checks that a part is well-formed XML 1.0 before anything parses it, as it streams in:
// UTF-8 (or UTF-16 with its byte order mark), only characters XML 1.0 allows, character
// references included, no document type declaration, no attribute given twice in one tag,
// tags that nest and close, one root element; and the rules of XML namespaces, which every
// Office part must meet: qualified names, every prefix declared where it is used, the
// reserved prefixes and namespaces kept as they are, no attribute given twice in one
// namespace. A breach ends the check with a
// DamagedPackageError naming the file, the part and the byte offset in the part:
// "<file>: part <part>: not well-formed XML (<what> at offset <n>)".
//
// The check holds a few bytes of an unfinished character, the names of the open elements, the
// namespace declarations in scope and the attribute names of the tag being read, nothing else
// of the part. One checker belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorvane {

class XmlChecker {
public:
    // `node_limit` bounds the tags, attributes and runs of text, for a part that is then
    // parsed whole (kMaxParsedNodes).
    XmlChecker(std::string_view file, std::string_view part, std::size_t node_limit = static_cast<std::size_t>(-1));

    // The next bytes of the part.
    void feed(std::string_view bytes);
    // The part has ended.
    void finish();

    // Where the content of one element lies, in byte offsets of the part: `begin` just after
    // its start tag, `end` at the "<" of its end tag (both `begin` for an empty element), and
    // `last_child_end` just after the latest node of that content, other than text, to have
    // ended: an element, a comment, a CDATA section or a processing instruction among its
    // children. The content can be cut there into runs of whole children. npos until seen.
    struct ContentMarks {
        std::size_t begin = std::string::npos;
        std::size_t end = std::string::npos;
        std::size_t last_child_end = std::string::npos;
    };
    // Has the check mark the content of the first element at `depth` (0 is the root element)
    // whose local name is `local_name`. Before the first feed.
    void mark_content_of(std::string_view local_name, std::size_t depth);
    // What the bytes fed so far have shown of it.
    const ContentMarks& content_marks() const { return marks_; }

private:
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be };
    enum class State {
        Text,
        TagOpen,
        StartName,
        InStartTag,
        AttributeName,
        AfterAttributeName,
        BeforeValue,
        Value,
        AfterValue,
        EmptyTagEnd,
        EndName,
        AfterEndName,
        Bang,
        Comment,
        CData,
        PiTarget,
        PiBody,
        Reference,
    };

    std::size_t plain_run(std::string_view bytes) const;
    static std::size_t plain_text_run_from(std::string_view bytes, std::size_t run, const bool* plain);
    std::size_t skip_plain(std::string_view bytes);
    std::size_t take_plain_tag(std::string_view bytes);
    void open_markup();
    void detect_encoding(bool at_end);
    void decode_utf8(unsigned char byte);
    void decode_utf16(unsigned char byte);
    void take(char32_t c);
    void in_text(char32_t c);
    void in_tag_open(char32_t c);
    void in_start_tag(char32_t c);
    void in_bang(char32_t c);
    void in_comment(char32_t c);
    void in_pi(char32_t c);
    void in_reference(char32_t c);
    void start_name(char32_t c);
    void extend_name(char32_t c);
    void check_qualified_name(std::size_t offset) const;
    void end_attribute_name();
    void take_declared_value(char32_t c);
    void end_start_tag();
    void check_declaration(std::string_view prefix, std::string_view uri, std::size_t offset) const;
    const std::string* namespace_of(std::string_view prefix) const;
    void check_expanded_names() const;
    void push_element(std::string_view name);
    void close_element(std::string_view name);
    void pop_element();
    void markup_ended(std::size_t end);
    void end_pi();
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void fail_at(const std::string& what, std::size_t offset) const;

    void count_node();

    std::string file_;
    std::string part_;
    std::size_t node_limit_;
    std::size_t nodes_ = 0;
    bool in_text_run_ = false;

    Encoding encoding_ = Encoding::Unknown;
    std::string first_bytes_;
    // Byte offset in the part of the next byte, and of the character being decoded.
    std::size_t offset_ = 0;
    std::size_t char_offset_ = 0;
    // The bytes of a UTF-8 sequence read so far, and how many it has.
    std::string pending_utf8_;
    std::size_t pending_length_ = 0;
    unsigned pending_unit_ = 0;
    bool pending_unit_half_ = false;
    char32_t high_surrogate_ = 0;

    State state_ = State::Text;
    State after_reference_ = State::Text;
    char32_t quote_ = 0;
    int run_ = 0;  // "]" in text, "-" in a comment, "]" in CDATA, as the end markers need
    bool seen_root_ = false;
    bool at_start_ = true;
    bool declaration_allowed_ = false;
    std::string name_;
    // What the name being read shows of its colons: how many, whether the last character
    // was one, and whether one sat where no name may have it.
    int name_colons_ = 0;
    bool name_after_colon_ = false;
    bool name_colon_misplaced_ = false;
    // Where the markup being read began, and the attribute name being read.
    std::size_t markup_offset_ = 0;
    std::size_t name_offset_ = 0;
    std::size_t reference_offset_ = 0;
    std::string text_;  // a reference, what follows "<!", or an XML declaration
    std::unordered_set<std::string> attributes_;

    // The prefixed attributes and namespace declarations of the start tag being read, in
    // order; a declaration's value as it names a namespace (references resolved, white space
    // normalized as XML does).
    struct TagAttribute {
        std::string name;
        std::size_t offset = 0;
        bool prefixed = false;
        bool declaration = false;
        std::string value;
    };
    std::vector<TagAttribute> tag_attributes_;
    std::size_t tag_attribute_count_ = 0;
    std::size_t element_offset_ = 0;
    bool element_prefixed_ = false;
    bool value_is_declaration_ = false;
    bool value_after_cr_ = false;
    // The namespace declarations in scope, innermost last, as (prefix, namespace) with ""
    // for the default namespace; for each open element, how many were in scope before it.
    std::vector<std::pair<std::string, std::string>> bindings_;
    std::vector<std::size_t> open_bindings_;
    // The names of the open elements, one after another, and where each begins.
    std::string open_names_;
    std::vector<std::size_t> open_starts_;

    // The element whose content is marked, npos for none; whether its start tag is being read.
    std::string marked_name_;
    std::size_t marked_depth_ = std::string::npos;
    bool marked_opening_ = false;
    ContentMarks marks_;
};

// Checks a whole part at once, one that is then parsed whole: at most kMaxParsedNodes.
void check_part_xml(std::string_view xml, std::string_view file, std::string_view part);

}  // namespace quorvane
