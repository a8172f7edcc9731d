#include "formats/package/xml_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "formats/errors.h"
#include "formats/package/limits.h"
#include "formats/package/package.h"
#include "formats/package/xml_names.h"
#include "formats/package/xml_part.h"
#include "formats/utf8.h"
#include "texts/package_messages.h"

namespace quorvane {
namespace {

// The longest reference worth reading: "&#x0010FFFF;" and the predefined entity names fit.
constexpr std::size_t kLongestReference = 32;
// An XML declaration is short; one longer than this is refused.
constexpr std::size_t kLongestDeclaration = 1024;

// ASCII bytes that only continue what is being read: in text all but markup, references and
// the "]]>" that text may not hold; in a quoted value all but markup, references and the quote.
constexpr std::array<bool, 256> plain_bytes(std::string_view excluded)
{
    std::array<bool, 256> plain{};
    for (unsigned c = 0x20; c < 0x80; ++c) {
        plain[c] = excluded.find(static_cast<char>(c)) == std::string_view::npos;
    }
    plain['\t'] = plain['\n'] = plain['\r'] = true;
    return plain;
}
// ASCII characters of a name other than the colon, which the namespace rules watch.
constexpr std::array<bool, 256> kPlainNameByte = [] {
    std::array<bool, 256> plain{};
    for (unsigned c = 0; c < 0x80; ++c) {
        plain[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
            c == '.';
    }
    return plain;
}();
// ASCII characters a name may start with, its colon aside.
constexpr std::array<bool, 256> kPlainNameStartByte = [] {
    std::array<bool, 256> start{};
    for (unsigned c = 0; c < 0x80; ++c) {
        start[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    }
    return start;
}();
constexpr std::array<bool, 256> kPlainTextByte = plain_bytes("<&]>");
constexpr std::array<bool, 256> kPlainDoubleQuotedByte = plain_bytes("<&\"");
constexpr std::array<bool, 256> kPlainSingleQuotedByte = plain_bytes("<&'");

// The two namespaces the rules reserve, each for its own prefix.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

bool is_space(char32_t c)
{
    return c == 0x20 || c == 0x9 || c == 0xD || c == 0xA;
}

// Names with their colons: the namespace rules, not the name classes, decide where one may be.
bool is_name_start(char32_t c)
{
    return c == ':' || is_xml_name_start(c);
}

bool is_name_char(char32_t c)
{
    return c == ':' || is_xml_name_char(c);
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return result;
}

// What an XML declaration says; "" for what it leaves out.
struct XmlDeclaration {
    std::string version;
    std::string encoding;
};

// The declaration whose text after "<?xml" is `body` (without the closing "?>"), or nothing
// when it is not well-formed: a version, then perhaps an encoding, then perhaps whether the
// part stands alone, each after white space, in that order.
std::optional<XmlDeclaration> parsed_declaration(std::string_view body)
{
    std::size_t at = 0;
    const auto skip_space = [&] {
        const std::size_t start = at;
        while (at < body.size() && is_space(static_cast<unsigned char>(body[at]))) {
            ++at;
        }
        return at > start;
    };
    // The value of the pseudo-attribute `name` when it comes next, or nothing.
    const auto value_of = [&](std::string_view name) -> std::optional<std::string> {
        if (!body.substr(at).starts_with(name)) {
            return std::nullopt;
        }
        at += name.size();
        skip_space();
        if (at >= body.size() || body[at] != '=') {
            return std::nullopt;
        }
        ++at;
        skip_space();
        if (at >= body.size() || (body[at] != '"' && body[at] != '\'')) {
            return std::nullopt;
        }
        const auto end = body.find(body[at], at + 1);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        std::string value(body.substr(at + 1, end - at - 1));
        at = end + 1;
        return value;
    };
    const auto is_version = [](std::string_view v) {
        return v.size() > 2 && v.starts_with("1.") && v.find_first_not_of("0123456789", 2) == std::string_view::npos;
    };
    const auto is_encoding_name = [](std::string_view name) {
        const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        return !name.empty() && letter(name[0]) && std::all_of(name.begin(), name.end(), [&](char c) {
            return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        });
    };
    XmlDeclaration declaration;
    skip_space();
    const auto version = value_of("version");
    if (!version || !is_version(*version)) {
        return std::nullopt;
    }
    declaration.version = *version;
    bool spaced = skip_space();
    if (spaced && body.substr(at).starts_with("encoding")) {
        const auto encoding = value_of("encoding");
        if (!encoding || !is_encoding_name(*encoding)) {
            return std::nullopt;
        }
        declaration.encoding = *encoding;
        spaced = skip_space();
    }
    if (spaced && body.substr(at).starts_with("standalone")) {
        const auto standalone = value_of("standalone");
        if (!standalone || (*standalone != "yes" && *standalone != "no")) {
            return std::nullopt;
        }
        skip_space();
    }
    if (at != body.size()) {
        return std::nullopt;
    }
    return declaration;
}

// The character a character reference ("#38", "#x26") names, or a value no character has.
char32_t referenced_character(std::string_view reference)
{
    const bool hex = reference.starts_with("#x");
    const std::string_view digits = reference.substr(hex ? 2 : 1);
    if (digits.empty()) {
        return 0;
    }
    char32_t value = 0;
    for (const char digit : digits) {
        int number = -1;
        if (digit >= '0' && digit <= '9') {
            number = digit - '0';
        } else if (hex && digit >= 'a' && digit <= 'f') {
            number = digit - 'a' + 10;
        } else if (hex && digit >= 'A' && digit <= 'F') {
            number = digit - 'A' + 10;
        }
        if (number < 0) {
            return 0;
        }
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(number);
        if (value > 0x10FFFF) {
            return 0;
        }
    }
    return value;
}

// The character a predefined entity ("amp", "lt", ...) stands for, or 0 for any other name.
char32_t predefined_entity(std::string_view name)
{
    if (name == "lt") {
        return '<';
    }
    if (name == "gt") {
        return '>';
    }
    if (name == "amp") {
        return '&';
    }
    if (name == "apos") {
        return '\'';
    }
    if (name == "quot") {
        return '"';
    }
    return 0;
}

std::string_view prefix_of(std::string_view name)
{
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

}  // namespace

XmlChecker::XmlChecker(std::string_view file, std::string_view part, std::size_t node_limit)
    : file_(file), part_(part), node_limit_(node_limit)
{
}

void XmlChecker::count_node()
{
    if (++nodes_ > node_limit_) {
        // A healthy part, only too big: not said as XML that is not well-formed, which would
        // send the user to mend a sound file.
        throw DamagedPackageError(
            part_failure_text(file_, part_, texts::xml_too_many_nodes(kMaxParsedNodesText, char_offset_)));
    }
}

void XmlChecker::fail_at(const std::string& what, std::size_t offset) const
{
    throw DamagedPackageError(part_failure_text(file_, part_, texts::xml_not_well_formed(what, offset)));
}

void XmlChecker::fail(const std::string& what) const
{
    fail_at(what, char_offset_);
}

void XmlChecker::feed(std::string_view bytes)
{
    if (encoding_ == Encoding::Unknown) {
        // Four bytes tell the encoding.
        const std::size_t taken = std::min(bytes.size(), 4 - first_bytes_.size());
        first_bytes_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (first_bytes_.size() < 4) {
            return;
        }
        detect_encoding(false);
    }
    if (encoding_ == Encoding::Utf8) {
        for (std::size_t at = 0; at < bytes.size();) {
            if (pending_utf8_.empty()) {
                const std::size_t plain = state_ == State::Text && bytes[at] == '<' ? take_plain_tag(bytes.substr(at))
                                                                                    : skip_plain(bytes.substr(at));
                if (plain != 0) {
                    at += plain;
                    continue;
                }
            }
            const auto value = static_cast<unsigned char>(bytes[at]);
            if (value < 0x80 && pending_utf8_.empty()) {
                char_offset_ = offset_;
                take(value);
            } else {
                decode_utf8(value);
            }
            ++offset_;
            ++at;
        }
    } else {
        for (const char byte : bytes) {
            decode_utf16(static_cast<unsigned char>(byte));
            ++offset_;
        }
    }
}

inline std::size_t XmlChecker::plain_run(std::string_view bytes) const
{
    // Most of a part is text inside the root and attribute values: characters that change no
    // state, and the rest of a name. Such a run is taken whole; it never starts a name, which
    // take() checks. In text and values that is any character XML allows but the few that
    // markup and references are made of; in names, ASCII only.
    const bool* plain = nullptr;
    bool text = true;
    if ((state_ == State::StartName || state_ == State::AttributeName || state_ == State::EndName) && !name_.empty() &&
        !name_after_colon_) {
        plain = kPlainNameByte.data();
        text = false;
    } else if (state_ == State::Text && !open_starts_.empty()) {
        plain = kPlainTextByte.data();
    } else if (state_ == State::Value && !value_is_declaration_) {
        plain = quote_ == '"' ? kPlainDoubleQuotedByte.data() : kPlainSingleQuotedByte.data();
    } else {
        return 0;
    }
    std::size_t run = 0;
    while (run < bytes.size() && plain[static_cast<unsigned char>(bytes[run])]) {
        ++run;
    }
    if (!text || run == bytes.size() || static_cast<unsigned char>(bytes[run]) < 0x80) {
        return run;
    }
    return plain_text_run_from(bytes, run, plain);
}

// Kept apart from plain_run, which most parts never leave ASCII in.
std::size_t XmlChecker::plain_text_run_from(std::string_view bytes, std::size_t run, const bool* plain)
{
    while (run < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[run]);
        if (plain[byte]) {
            ++run;
            continue;
        }
        // A whole, allowed character beyond ASCII; anything else, a sequence cut by the chunk's
        // end included, is left to the byte-by-byte check.
        std::size_t after = run;
        const std::optional<char32_t> c = byte >= 0x80 ? next_code_point(bytes, after) : std::nullopt;
        if (!c || !is_xml_char(*c)) {
            break;
        }
        run = after;
    }
    return run;
}

inline std::size_t XmlChecker::skip_plain(std::string_view bytes)
{
    const std::size_t run = plain_run(bytes);
    if (run == 0) {
        return 0;
    }
    if (state_ == State::StartName || state_ == State::AttributeName || state_ == State::EndName) {
        name_.append(bytes.substr(0, run));
    } else {
        if (state_ == State::Text && !in_text_run_) {
            // A text node begins, as in_text() begins one: counted where its first character is.
            char_offset_ = offset_;
            count_node();
            in_text_run_ = true;
        }
        run_ = 0;
    }
    offset_ += run;
    return run;
}

std::size_t XmlChecker::take_plain_tag(std::string_view bytes)
{
    // Most tags of most parts are a start tag of ASCII names and plain values, or the end tag of
    // the open element. Such a tag, when the whole of it is in `bytes`, is taken at once and
    // leaves the checker as reading it character by character would, but for the last name
    // read, which nothing looks at between tags (each "<" starts a new one). Any other markup,
    // and any tag with something wrong in it, is left to take() from its "<" (0 is returned),
    // so that what is refused, and where, is decided in one place.
    const auto byte_at = [&](std::size_t at) {
        return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : '\0';
    };
    const auto skip_space = [&](std::size_t at) {
        while (is_space(byte_at(at))) {
            ++at;
        }
        return at;
    };
    if (nodes_ >= node_limit_) {
        return 0;
    }
    if (byte_at(1) == '/') {
        if (open_starts_.empty()) {
            return 0;
        }
        const std::string_view open = std::string_view(open_names_).substr(open_starts_.back());
        if (bytes.size() < 2 + open.size() || bytes.substr(2, open.size()) != open) {
            return 0;
        }
        const std::size_t end = skip_space(2 + open.size());
        if (byte_at(end) != '>') {
            return 0;
        }
        char_offset_ = offset_;
        open_markup();
        at_start_ = false;
        pop_element();
        char_offset_ = offset_ + end;
        offset_ += end + 1;
        markup_ended(offset_);
        return end + 1;
    }
    if (!kPlainNameStartByte[byte_at(1)] || (open_starts_.empty() && seen_root_)) {
        return 0;
    }
    // The element's name: one colon at most, with a name on either side of it.
    std::size_t at = 2;
    std::size_t colon = 0;
    for (;;) {
        const unsigned char c = byte_at(at);
        if (kPlainNameByte[c]) {
            ++at;
        } else if (c == ':' && colon == 0 && kPlainNameStartByte[byte_at(at + 1)]) {
            colon = at;
            at += 2;
        } else {
            break;
        }
    }
    const std::string_view element = bytes.substr(1, at - 1);
    if (colon != 0 && namespace_of(element.substr(0, colon - 1)) == nullptr) {
        return 0;
    }
    // Unprefixed attributes other than "xmlns", each once, values without references. Their
    // names are kept as where they start and how long they are, left uninitialized beyond
    // `count`: clearing the arrays took a quarter of the time of a tag.
    std::array<std::size_t, 8> name_starts;
    std::array<std::size_t, 8> name_sizes;
    std::size_t count = 0;
    bool empty = false;
    for (;;) {
        const std::size_t after_space = skip_space(at);
        const unsigned char c = byte_at(after_space);
        if (c == '>' || (c == '/' && byte_at(after_space + 1) == '>')) {
            empty = c == '/';
            at = after_space + (empty ? 1 : 0);
            break;
        }
        if (after_space == at || !kPlainNameStartByte[c] || count == name_starts.size()) {
            return 0;
        }
        std::size_t name_end = after_space + 1;
        while (kPlainNameByte[byte_at(name_end)]) {
            ++name_end;
        }
        const std::string_view name = bytes.substr(after_space, name_end - after_space);
        at = skip_space(name_end);
        if (name == "xmlns" || byte_at(at) != '=') {
            return 0;
        }
        for (std::size_t index = 0; index < count; ++index) {
            if (bytes.substr(name_starts[index], name_sizes[index]) == name) {
                return 0;
            }
        }
        at = skip_space(at + 1);
        const unsigned char quote = byte_at(at);
        if (quote != '"' && quote != '\'') {
            return 0;
        }
        const bool* plain = quote == '"' ? kPlainDoubleQuotedByte.data() : kPlainSingleQuotedByte.data();
        ++at;
        while (plain[byte_at(at)]) {
            ++at;
        }
        if (byte_at(at) != quote) {
            return 0;
        }
        ++at;
        name_starts[count] = after_space;
        name_sizes[count] = name.size();
        ++count;
    }
    if (count >= node_limit_ - nodes_) {
        return 0;
    }
    char_offset_ = offset_;
    open_markup();
    at_start_ = false;
    nodes_ += count;
    element_offset_ = offset_ + 1;
    element_prefixed_ = colon != 0;
    tag_attribute_count_ = 0;
    if (count != 0) {
        value_is_declaration_ = false;
        value_after_cr_ = false;
    }
    push_element(element);
    if (empty) {
        pop_element();
    }
    char_offset_ = offset_ + at;
    offset_ += at + 1;
    markup_ended(offset_);
    return at + 1;
}

// What "<" at char_offset_ does in text: a node, the end of a text run, where markup begins.
void XmlChecker::open_markup()
{
    count_node();
    in_text_run_ = false;
    markup_offset_ = char_offset_;
    declaration_allowed_ = at_start_;
    run_ = 0;
}

void XmlChecker::push_element(std::string_view name)
{
    if (open_starts_.size() == marked_depth_ && marks_.begin == std::string::npos && local_name(name) == marked_name_) {
        marked_opening_ = true;
    }
    seen_root_ = true;
    open_starts_.push_back(open_names_.size());
    open_names_ += name;
    open_bindings_.push_back(bindings_.size());
}

void XmlChecker::detect_encoding(bool at_end)
{
    const std::string_view start = first_bytes_;
    std::size_t mark = 0;
    if (start.starts_with("\xEF\xBB\xBF")) {
        encoding_ = Encoding::Utf8;
        mark = 3;
    } else if (start.starts_with("\xFF\xFE")) {
        encoding_ = Encoding::Utf16Le;
        mark = 2;
    } else if (start.starts_with("\xFE\xFF")) {
        encoding_ = Encoding::Utf16Be;
        mark = 2;
    } else if (start.starts_with(std::string_view("<\0?\0", 4))) {
        encoding_ = Encoding::Utf16Le;
    } else if (start.starts_with(std::string_view("\0<\0?", 4))) {
        encoding_ = Encoding::Utf16Be;
    } else if (start.size() >= 4 || at_end) {
        encoding_ = Encoding::Utf8;
    }
    const std::string rest = first_bytes_.substr(mark);
    offset_ = mark;
    first_bytes_.clear();
    feed(rest);
}

void XmlChecker::decode_utf8(unsigned char byte)
{
    // A bad lead or continuation byte fails where it stands; a whole sequence is read by the
    // one UTF-8 reader, which refuses overlong forms, surrogates and what lies beyond U+10FFFF.
    if (pending_utf8_.empty()) {
        char_offset_ = offset_;
        pending_length_ = byte >= 0xC2 && byte <= 0xDF ? 2
            : byte >= 0xE0 && byte <= 0xEF             ? 3
            : byte >= 0xF0 && byte <= 0xF4             ? 4
                                                       : 0;
        if (pending_length_ == 0) {
            fail(texts::xml_fault(texts::XmlFault::InvalidUtf8));
        }
    } else if ((byte & 0xC0) != 0x80) {
        fail(texts::xml_fault(texts::XmlFault::InvalidUtf8));
    }
    pending_utf8_ += static_cast<char>(byte);
    if (pending_utf8_.size() < pending_length_) {
        return;
    }
    std::size_t at = 0;
    const std::optional<char32_t> c = next_code_point(pending_utf8_, at);
    pending_utf8_.clear();
    if (!c) {
        fail(texts::xml_fault(texts::XmlFault::InvalidUtf8));
    }
    take(*c);
}

void XmlChecker::decode_utf16(unsigned char byte)
{
    if (!pending_unit_half_) {
        pending_unit_ = byte;
        pending_unit_half_ = true;
        return;
    }
    pending_unit_half_ = false;
    const char32_t unit = encoding_ == Encoding::Utf16Le ? (pending_unit_ | byte << 8) : (pending_unit_ << 8 | byte);
    if (high_surrogate_ != 0) {
        if (unit < 0xDC00 || unit > 0xDFFF) {
            fail(texts::xml_fault(texts::XmlFault::InvalidUtf16));
        }
        const char32_t c = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00);
        high_surrogate_ = 0;
        take(c);
        return;
    }
    char_offset_ = offset_ - 1;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_surrogate_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        fail(texts::xml_fault(texts::XmlFault::InvalidUtf16));
    } else {
        take(unit);
    }
}

void XmlChecker::take(char32_t c)
{
    if (!is_xml_char(c)) {
        fail(texts::xml_character_not_allowed(code_point_name(c)));
    }
    const State before = state_;
    switch (state_) {
    case State::Text:
        in_text(c);
        break;
    case State::TagOpen:
        in_tag_open(c);
        break;
    case State::StartName:
    case State::InStartTag:
    case State::AttributeName:
    case State::AfterAttributeName:
    case State::BeforeValue:
    case State::Value:
    case State::AfterValue:
    case State::EmptyTagEnd:
    case State::EndName:
    case State::AfterEndName:
        in_start_tag(c);
        break;
    case State::Bang:
        in_bang(c);
        break;
    case State::Comment:
    case State::CData:
        in_comment(c);
        break;
    case State::PiTarget:
    case State::PiBody:
        in_pi(c);
        break;
    case State::Reference:
        in_reference(c);
        break;
    }
    at_start_ = false;
    // Markup ends with the character just taken, which ends at the byte after offset_.
    if (state_ == State::Text && before != State::Text && before != State::Reference) {
        markup_ended(offset_ + 1);
    }
}

void XmlChecker::in_text(char32_t c)
{
    if (c == '<') {
        open_markup();
        state_ = State::TagOpen;
        return;
    }
    if (!in_text_run_) {
        count_node();
        in_text_run_ = true;
    }
    if (c == '&') {
        if (open_starts_.empty()) {
            fail(texts::xml_fault(texts::XmlFault::ReferenceOutsideRoot));
        }
        text_.clear();
        reference_offset_ = char_offset_;
        after_reference_ = State::Text;
        state_ = State::Reference;
    } else if (c == '>' && run_ >= 2) {
        fail(texts::xml_fault(texts::XmlFault::CdataEndInText));
    } else if (open_starts_.empty() && !is_space(c)) {
        fail(texts::xml_fault(texts::XmlFault::TextOutsideRoot));
    }
    run_ = c == ']' ? run_ + 1 : 0;
}

void XmlChecker::in_tag_open(char32_t c)
{
    name_.clear();
    if (c == '/') {
        state_ = State::EndName;
    } else if (c == '?') {
        state_ = State::PiTarget;
    } else if (c == '!') {
        text_.clear();
        state_ = State::Bang;
    } else if (is_name_start(c)) {
        if (open_starts_.empty() && seen_root_) {
            fail(texts::xml_fault(texts::XmlFault::SecondRoot));
        }
        start_name(c);
        element_offset_ = char_offset_;
        attributes_.clear();
        tag_attribute_count_ = 0;
        state_ = State::StartName;
    } else {
        fail(texts::xml_fault(texts::XmlFault::LessThanWithoutName));
    }
}

void XmlChecker::in_start_tag(char32_t c)
{
    switch (state_) {
    case State::StartName:
        if (is_name_char(c)) {
            extend_name(c);
            return;
        }
        check_qualified_name(element_offset_);
        element_prefixed_ = name_colons_ > 0;
        push_element(name_);
        state_ = State::InStartTag;
        in_start_tag(c);
        return;
    case State::InStartTag:
        if (is_space(c)) {
        } else if (c == '/') {
            end_start_tag();
            state_ = State::EmptyTagEnd;
        } else if (c == '>') {
            end_start_tag();
            state_ = State::Text;
        } else if (is_name_start(c)) {
            start_name(c);
            name_offset_ = char_offset_;
            state_ = State::AttributeName;
        } else {
            fail(texts::xml_fault(texts::XmlFault::UnexpectedInStartTag));
        }
        return;
    case State::AttributeName:
        if (is_name_char(c)) {
            extend_name(c);
            return;
        }
        count_node();
        if (!attributes_.insert(name_).second) {
            fail_at("attribute \"" + name_ + "\" given twice", name_offset_);
        }
        end_attribute_name();
        state_ = State::AfterAttributeName;
        in_start_tag(c);
        return;
    case State::AfterAttributeName:
        if (c == '=') {
            state_ = State::BeforeValue;
        } else if (!is_space(c)) {
            fail(texts::xml_attribute_without_value(name_));
        }
        return;
    case State::BeforeValue:
        if (c == '"' || c == '\'') {
            quote_ = c;
            state_ = State::Value;
        } else if (!is_space(c)) {
            fail(texts::xml_fault(texts::XmlFault::ValueWithoutQuotes));
        }
        return;
    case State::Value:
        if (c == quote_) {
            state_ = State::AfterValue;
        } else if (c == '<') {
            fail(texts::xml_fault(texts::XmlFault::LessThanInValue));
        } else if (c == '&') {
            text_.clear();
            reference_offset_ = char_offset_;
            after_reference_ = State::Value;
            state_ = State::Reference;
        } else if (value_is_declaration_) {
            take_declared_value(c);
        }
        return;
    case State::AfterValue:
        if (is_space(c)) {
            state_ = State::InStartTag;
        } else if (c == '/') {
            end_start_tag();
            state_ = State::EmptyTagEnd;
        } else if (c == '>') {
            end_start_tag();
            state_ = State::Text;
        } else {
            fail(texts::xml_fault(texts::XmlFault::AttributesNotSeparated));
        }
        return;
    case State::EmptyTagEnd:
        if (c != '>') {
            fail(texts::xml_fault(texts::XmlFault::SlashWithoutGreaterThan));
        }
        pop_element();
        state_ = State::Text;
        return;
    case State::EndName:
        if (name_.empty() ? is_name_start(c) : is_name_char(c)) {
            append_utf8(name_, c);
            return;
        }
        if (name_.empty()) {
            fail(texts::xml_fault(texts::XmlFault::EndTagWithoutName));
        }
        state_ = State::AfterEndName;
        in_start_tag(c);
        return;
    case State::AfterEndName:
        if (c == '>') {
            close_element(name_);
            state_ = State::Text;
        } else if (!is_space(c)) {
            fail(texts::xml_fault(texts::XmlFault::UnexpectedInEndTag));
        }
        return;
    default:
        return;
    }
}

void XmlChecker::close_element(std::string_view name)
{
    if (open_starts_.empty()) {
        fail(texts::xml_end_tag_without_start(name));
    }
    const std::string_view open = std::string_view(open_names_).substr(open_starts_.back());
    if (open != name) {
        fail_at("end tag </" + std::string(name) + "> where </" + std::string(open) + "> belongs", markup_offset_);
    }
    pop_element();
}

void XmlChecker::pop_element()
{
    open_names_.resize(open_starts_.back());
    open_starts_.pop_back();
    bindings_.resize(open_bindings_.back());
    open_bindings_.pop_back();
}

void XmlChecker::mark_content_of(std::string_view local_name, std::size_t depth)
{
    marked_name_ = local_name;
    marked_depth_ = depth;
}

// `end` is the offset just after the markup, whose "<" is at markup_offset_.
inline void XmlChecker::markup_ended(std::size_t end)
{
    if (marked_depth_ == std::string::npos) {
        return;
    }
    const std::size_t open = open_starts_.size();
    if (marked_opening_) {
        marked_opening_ = false;
        marks_.begin = end;
        if (open == marked_depth_) {
            marks_.end = end;
        }
    } else if (marks_.begin != std::string::npos && marks_.end == std::string::npos) {
        if (open == marked_depth_) {
            marks_.end = markup_offset_;
        } else if (open == marked_depth_ + 1) {
            marks_.last_child_end = end;
        }
    }
}

void XmlChecker::start_name(char32_t c)
{
    name_.clear();
    name_colons_ = 0;
    name_after_colon_ = false;
    name_colon_misplaced_ = c == ':';
    extend_name(c);
}

void XmlChecker::extend_name(char32_t c)
{
    if (c == ':') {
        ++name_colons_;
        name_colon_misplaced_ = name_colon_misplaced_ || name_after_colon_;
        name_after_colon_ = true;
    } else if (name_after_colon_) {
        // A local part is a name of its own: it may not start with a digit, "-" or ".".
        name_colon_misplaced_ = name_colon_misplaced_ || !is_name_start(c);
        name_after_colon_ = false;
    }
    append_utf8(name_, c);
}

void XmlChecker::check_qualified_name(std::size_t offset) const
{
    if (name_colons_ > 1 || name_colon_misplaced_ || name_after_colon_) {
        fail_at("the name \"" + name_ + "\", which is no qualified name,", offset);
    }
}

void XmlChecker::end_attribute_name()
{
    check_qualified_name(name_offset_);
    const bool prefixed = name_colons_ > 0;
    const bool declaration = prefixed ? prefix_of(name_) == "xmlns" : name_ == "xmlns";
    value_is_declaration_ = declaration;
    value_after_cr_ = false;
    // Only declarations and prefixed names matter once the tag ends.
    if (!prefixed && !declaration) {
        return;
    }
    if (tag_attribute_count_ == tag_attributes_.size()) {
        tag_attributes_.emplace_back();
    }
    TagAttribute& attribute = tag_attributes_[tag_attribute_count_++];
    attribute.name = name_;
    attribute.offset = name_offset_;
    attribute.prefixed = prefixed;
    attribute.declaration = declaration;
    attribute.value.clear();
}

void XmlChecker::take_declared_value(char32_t c)
{
    // Line ends become one line feed, and white space in a value a space, before the value
    // names a namespace.
    const bool line_feed_after_cr = c == 0xA && value_after_cr_;
    value_after_cr_ = c == 0xD;
    if (!line_feed_after_cr) {
        append_utf8(tag_attributes_[tag_attribute_count_ - 1].value, is_space(c) ? U' ' : c);
    }
}

const std::string* XmlChecker::namespace_of(std::string_view prefix) const
{
    static const std::string xml_namespace(kXmlNamespace);
    if (prefix == "xml") {
        return &xml_namespace;
    }
    for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding) {
        if (binding->first == prefix) {
            return &binding->second;
        }
    }
    return nullptr;
}

void XmlChecker::check_declaration(std::string_view prefix, std::string_view uri, std::size_t offset) const
{
    const bool is_default = prefix.empty();
    if (prefix == "xmlns") {
        fail_at("a declaration of the reserved prefix \"xmlns\"", offset);
    }
    if (prefix == "xml") {
        if (uri != kXmlNamespace) {
            fail_at("the reserved prefix \"xml\" bound to another namespace", offset);
        }
        return;
    }
    if (uri == kXmlNamespace || uri == kXmlnsNamespace) {
        fail_at((is_default ? std::string("the default namespace") : "the prefix \"" + std::string(prefix) + "\"") +
                    " bound to a reserved namespace",
                offset);
    }
    if (!is_default && uri.empty()) {
        fail_at("the prefix \"" + std::string(prefix) + "\" bound to no namespace", offset);
    }
}

void XmlChecker::end_start_tag()
{
    std::size_t prefixed = 0;
    // Declarations hold for the tag that carries them, wherever they stand in it.
    for (std::size_t i = 0; i < tag_attribute_count_; ++i) {
        const TagAttribute& attribute = tag_attributes_[i];
        if (attribute.declaration) {
            // "xmlns" declares the default namespace, "xmlns:p" the prefix p.
            const std::string_view prefix = std::string_view(attribute.name).substr(attribute.prefixed ? 6 : 5);
            check_declaration(prefix, attribute.value, attribute.offset);
            bindings_.emplace_back(prefix, attribute.value);
        } else if (attribute.prefixed) {
            ++prefixed;
        }
    }
    if (element_prefixed_) {
        const std::string_view element = std::string_view(open_names_).substr(open_starts_.back());
        const std::string_view prefix = prefix_of(element);
        if (namespace_of(prefix) == nullptr) {
            fail_at("the undeclared prefix \"" + std::string(prefix) + "\"", element_offset_);
        }
    }
    if (prefixed == 0) {
        return;
    }
    for (std::size_t i = 0; i < tag_attribute_count_; ++i) {
        const TagAttribute& attribute = tag_attributes_[i];
        if (attribute.prefixed && !attribute.declaration && namespace_of(prefix_of(attribute.name)) == nullptr) {
            fail_at("the undeclared prefix \"" + std::string(prefix_of(attribute.name)) + "\"", attribute.offset);
        }
    }
    if (prefixed > 1) {
        check_expanded_names();
    }
}

void XmlChecker::check_expanded_names() const
{
    // Two prefixes may name one namespace; the attributes they qualify must still differ.
    // Unprefixed attributes are in no namespace, and their names were compared as they came.
    std::vector<std::pair<std::pair<std::string_view, std::string_view>, std::size_t>> names;
    for (std::size_t i = 0; i < tag_attribute_count_; ++i) {
        const TagAttribute& attribute = tag_attributes_[i];
        const std::string_view prefix = prefix_of(attribute.name);
        if (!attribute.declaration && attribute.prefixed) {
            names.push_back({{*namespace_of(prefix), std::string_view(attribute.name).substr(prefix.size() + 1)}, i});
        }
    }
    std::sort(names.begin(), names.end());
    // The repeat that comes first in the tag is the one named; sorted, it is the second of its
    // name, right after the first.
    std::size_t repeat = tag_attribute_count_;
    std::size_t first = 0;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i].first == names[i - 1].first && names[i].second < repeat) {
            repeat = names[i].second;
            first = i - 1;
        }
    }
    if (repeat == tag_attribute_count_) {
        return;
    }
    const TagAttribute& twice = tag_attributes_[repeat];
    fail_at("attribute \"" + twice.name + "\" given twice, as \"" + tag_attributes_[names[first].second].name +
                "\" names the same namespace,",
            twice.offset);
}

void XmlChecker::in_bang(char32_t c)
{
    append_utf8(text_, c);
    constexpr std::string_view kComment = "--";
    constexpr std::string_view kCdata = "[CDATA[";
    constexpr std::string_view kDoctype = "DOCTYPE";
    if (text_ == kComment) {
        state_ = State::Comment;
        run_ = 0;
    } else if (text_ == kCdata) {
        if (open_starts_.empty()) {
            fail(texts::xml_fault(texts::XmlFault::CdataOutsideRoot));
        }
        state_ = State::CData;
        run_ = 0;
    } else if (text_ == kDoctype) {
        fail_at("a document type declaration, which package parts may not hold,", markup_offset_);
    } else if (!kComment.starts_with(text_) && !kCdata.starts_with(text_) && !kDoctype.starts_with(text_)) {
        fail(texts::xml_fault(texts::XmlFault::BangOpensNothing));
    }
}

void XmlChecker::in_comment(char32_t c)
{
    if (state_ == State::Comment) {
        if (run_ >= 2) {
            if (c != '>') {
                fail(texts::xml_fault(texts::XmlFault::DoubleHyphenInComment));
            }
            state_ = State::Text;
            run_ = 0;
            return;
        }
        run_ = c == '-' ? run_ + 1 : 0;
        return;
    }
    if (c == '>' && run_ >= 2) {
        state_ = State::Text;
        run_ = 0;
        return;
    }
    run_ = c == ']' ? run_ + 1 : 0;
}

void XmlChecker::in_pi(char32_t c)
{
    if (state_ == State::PiTarget) {
        // With namespaces a target is a name without a colon.
        if (c != ':' && (name_.empty() ? is_name_start(c) : is_name_char(c))) {
            append_utf8(name_, c);
            return;
        }
        if (name_.empty() || (!is_space(c) && c != '?')) {
            fail(texts::xml_fault(texts::XmlFault::InstructionWithoutTarget));
        }
        if (lowered(name_) == "xml" && !(name_ == "xml" && declaration_allowed_)) {
            fail(texts::xml_fault(texts::XmlFault::DeclarationNotFirst));
        }
        text_.clear();
        state_ = State::PiBody;
        // 2: a "?" right after the target, which only "?>" may follow; data needs a space first.
        run_ = c == '?' ? 2 : 0;
        return;
    }
    if (run_ != 0 && c == '>') {
        end_pi();
        state_ = State::Text;
        run_ = 0;
        return;
    }
    if (run_ == 2) {
        fail(texts::xml_fault(texts::XmlFault::InstructionWithoutTarget));
    }
    run_ = c == '?' ? 1 : 0;
    if (name_ == "xml" && text_.size() < kLongestDeclaration) {
        append_utf8(text_, c);
    }
}

void XmlChecker::end_pi()
{
    if (name_ != "xml") {
        return;
    }
    // The body holds the "?" of "?>", and is empty when "?" ended the target.
    if (text_.size() >= kLongestDeclaration) {
        fail(texts::xml_declaration_too_long(kLongestDeclaration));
    }
    const std::string_view body = std::string_view(text_).substr(0, text_.empty() ? 0 : text_.size() - 1);
    const auto declaration = parsed_declaration(body);
    if (!declaration) {
        fail(texts::xml_fault(texts::XmlFault::DeclarationMalformed));
    }
    const std::string encoding = lowered(declaration->encoding);
    if (encoding.empty()) {
        return;
    }
    // "UTF-16" leaves the byte order to the part's first bytes; some writers name it as well,
    // and then it must be the order those bytes show.
    bool agrees = false;
    if (encoding == "utf-8") {
        agrees = encoding_ == Encoding::Utf8;
    } else if (encoding == "utf-16") {
        agrees = encoding_ != Encoding::Utf8;
    } else if (encoding == "utf-16le") {
        agrees = encoding_ == Encoding::Utf16Le;
    } else if (encoding == "utf-16be") {
        agrees = encoding_ == Encoding::Utf16Be;
    } else {
        fail(texts::xml_encoding_unknown(declaration->encoding));
    }
    if (!agrees) {
        const char* form = encoding_ == Encoding::Utf8 ? "UTF-8"
            : encoding_ == Encoding::Utf16Le           ? "UTF-16LE"
                                                       : "UTF-16BE";
        fail(texts::xml_encoding_disagrees(declaration->encoding, form));
    }
}

void XmlChecker::in_reference(char32_t c)
{
    if (c != ';') {
        if (text_.size() >= kLongestReference || is_space(c) || c == '<' || c == '&') {
            fail_at("an unfinished reference", reference_offset_);
        }
        append_utf8(text_, c);
        return;
    }
    const char32_t referenced = text_.starts_with('#') ? referenced_character(text_) : predefined_entity(text_);
    if (text_.starts_with('#') && !is_xml_char(referenced)) {
        fail_at("the character reference &" + text_ + ";, which names no character XML allows,", reference_offset_);
    }
    if (referenced == 0) {
        fail_at("the undefined entity &" + text_ + ";", reference_offset_);
    }
    if (after_reference_ == State::Value && value_is_declaration_) {
        // A referenced character is taken as it is, white space included.
        append_utf8(tag_attributes_[tag_attribute_count_ - 1].value, referenced);
        value_after_cr_ = false;
    }
    state_ = after_reference_;
    run_ = 0;
}

void XmlChecker::finish()
{
    if (encoding_ == Encoding::Unknown) {
        detect_encoding(true);
    }
    char_offset_ = offset_;
    if (!pending_utf8_.empty() || pending_unit_half_ || high_surrogate_ != 0) {
        fail(texts::xml_fault(encoding_ == Encoding::Utf8 ? texts::XmlFault::InvalidUtf8
                                                          : texts::XmlFault::InvalidUtf16));
    }
    if (state_ != State::Text) {
        fail(texts::xml_fault(texts::XmlFault::EndsInsideMarkup));
    }
    if (!open_starts_.empty()) {
        fail(texts::xml_ends_inside(open_names_.substr(open_starts_.back())));
    }
    if (!seen_root_) {
        fail(texts::xml_fault(texts::XmlFault::NoRoot));
    }
}

void check_part_xml(std::string_view xml, std::string_view file, std::string_view part)
{
    XmlChecker checker(file, part, kMaxParsedNodes);
    checker.feed(xml);
    checker.finish();
}

}  // namespace quorvane
