#include "formats/package/xml_check.h"

#include <algorithm>
#include <cstdio>

#include "formats/errors.h"
#include "formats/package/limits.h"
#include "formats/package/package.h"
#include "formats/utf8.h"

namespace quorvane {
namespace {

// The longest reference worth reading: "&#x0010FFFF;" and the predefined entity names fit.
constexpr std::size_t kLongestReference = 32;
// An XML declaration is short; beyond this it is only checked, not kept.
constexpr std::size_t kLongestDeclaration = 256;

bool is_xml_char(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool is_space(char32_t c)
{
    return c == 0x20 || c == 0x9 || c == 0xD || c == 0xA;
}

bool is_name_start(char32_t c)
{
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool is_name_char(char32_t c)
{
    return is_name_start(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

std::string code_point_text(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return result;
}

// The value of the pseudo-attribute `name` in an XML declaration's text, or "".
std::string declared(std::string_view declaration, std::string_view name)
{
    const auto at = declaration.find(name);
    if (at == std::string_view::npos) {
        return {};
    }
    auto rest = declaration.substr(at + name.size());
    const auto quote = rest.find_first_of("\"'");
    if (quote == std::string_view::npos) {
        return {};
    }
    rest.remove_prefix(quote + 1);
    return std::string(rest.substr(0, rest.find(declaration[at + name.size() + quote])));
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

}  // namespace

XmlChecker::XmlChecker(std::string_view file, std::string_view part, std::size_t node_limit)
    : file_(file), part_(part), node_limit_(node_limit)
{
}

void XmlChecker::count_node()
{
    if (++nodes_ > node_limit_) {
        fail(std::string("more than ") + kMaxParsedNodesText +
             " tags, attributes and texts, the most a part read whole may hold,");
    }
}

void XmlChecker::fail_at(const std::string& what, std::size_t offset) const
{
    throw DamagedPackageError(part_failure_text(
        file_, part_, "not well-formed XML (" + what + " at offset " + std::to_string(offset) + ")"));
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
        for (const char byte : bytes) {
            const auto value = static_cast<unsigned char>(byte);
            if (value < 0x80 && pending_bytes_ == 0) {
                char_offset_ = offset_;
                take(value);
            } else {
                decode_utf8(value);
            }
            ++offset_;
        }
    } else {
        for (const char byte : bytes) {
            decode_utf16(static_cast<unsigned char>(byte));
            ++offset_;
        }
    }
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
    if (pending_bytes_ == 0) {
        char_offset_ = offset_;
        if (byte >= 0xC2 && byte <= 0xDF) {
            pending_ = byte & 0x1F;
            pending_bytes_ = 1;
            pending_minimum_ = 0x80;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            pending_ = byte & 0x0F;
            pending_bytes_ = 2;
            pending_minimum_ = 0x800;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            pending_ = byte & 0x07;
            pending_bytes_ = 3;
            pending_minimum_ = 0x10000;
        } else {
            fail("invalid UTF-8");
        }
        return;
    }
    if ((byte & 0xC0) != 0x80) {
        fail("invalid UTF-8");
    }
    pending_ = pending_ << 6 | (byte & 0x3F);
    if (--pending_bytes_ == 0) {
        if (pending_ < pending_minimum_ || pending_ > 0x10FFFF ||
            (pending_ >= 0xD800 && pending_ <= 0xDFFF)) {
            fail("invalid UTF-8");
        }
        take(pending_);
    }
}

void XmlChecker::decode_utf16(unsigned char byte)
{
    if (!pending_unit_half_) {
        pending_unit_ = byte;
        pending_unit_half_ = true;
        return;
    }
    pending_unit_half_ = false;
    const char32_t unit = encoding_ == Encoding::Utf16Le ? (pending_unit_ | byte << 8)
                                                        : (pending_unit_ << 8 | byte);
    if (high_surrogate_ != 0) {
        if (unit < 0xDC00 || unit > 0xDFFF) {
            fail("invalid UTF-16");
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
        fail("invalid UTF-16");
    } else {
        take(unit);
    }
}

void XmlChecker::take(char32_t c)
{
    if (!is_xml_char(c)) {
        fail("character " + code_point_text(c) + ", which XML does not allow,");
    }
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
}

void XmlChecker::in_text(char32_t c)
{
    if (c == '<') {
        count_node();
        in_text_run_ = false;
        state_ = State::TagOpen;
        markup_offset_ = char_offset_;
        declaration_allowed_ = at_start_;
        run_ = 0;
        return;
    }
    if (!in_text_run_) {
        count_node();
        in_text_run_ = true;
    }
    if (c == '&') {
        if (open_starts_.empty()) {
            fail("a reference outside the root element");
        }
        text_.clear();
        reference_offset_ = char_offset_;
        after_reference_ = State::Text;
        state_ = State::Reference;
    } else if (c == '>' && run_ >= 2) {
        fail("\"]]>\" in text");
    } else if (open_starts_.empty() && !is_space(c)) {
        fail("text outside the root element");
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
            fail("a second root element");
        }
        append_utf8(name_, c);
        attributes_.clear();
        state_ = State::StartName;
    } else {
        fail("\"<\" not followed by a name");
    }
}

void XmlChecker::in_start_tag(char32_t c)
{
    switch (state_) {
    case State::StartName:
        if (is_name_char(c)) {
            append_utf8(name_, c);
            return;
        }
        seen_root_ = true;
        open_starts_.push_back(open_names_.size());
        open_names_ += name_;
        state_ = State::InStartTag;
        in_start_tag(c);
        return;
    case State::InStartTag:
        if (is_space(c)) {
        } else if (c == '/') {
            state_ = State::EmptyTagEnd;
        } else if (c == '>') {
            state_ = State::Text;
        } else if (is_name_start(c)) {
            name_.clear();
            append_utf8(name_, c);
            name_offset_ = char_offset_;
            state_ = State::AttributeName;
        } else {
            fail("an unexpected character in a start tag");
        }
        return;
    case State::AttributeName:
        if (is_name_char(c)) {
            append_utf8(name_, c);
            return;
        }
        count_node();
        if (!attributes_.insert(name_).second) {
            fail_at("attribute \"" + name_ + "\" given twice", name_offset_);
        }
        state_ = State::AfterAttributeName;
        in_start_tag(c);
        return;
    case State::AfterAttributeName:
        if (c == '=') {
            state_ = State::BeforeValue;
        } else if (!is_space(c)) {
            fail("attribute \"" + name_ + "\" without a value");
        }
        return;
    case State::BeforeValue:
        if (c == '"' || c == '\'') {
            quote_ = c;
            state_ = State::Value;
        } else if (!is_space(c)) {
            fail("an attribute value without quotes");
        }
        return;
    case State::Value:
        if (c == quote_) {
            state_ = State::AfterValue;
        } else if (c == '<') {
            fail("\"<\" in an attribute value");
        } else if (c == '&') {
            text_.clear();
            reference_offset_ = char_offset_;
            after_reference_ = State::Value;
            state_ = State::Reference;
        }
        return;
    case State::AfterValue:
        if (is_space(c)) {
            state_ = State::InStartTag;
        } else if (c == '/') {
            state_ = State::EmptyTagEnd;
        } else if (c == '>') {
            state_ = State::Text;
        } else {
            fail("attributes not separated by white space");
        }
        return;
    case State::EmptyTagEnd:
        if (c != '>') {
            fail("\"/\" not followed by \">\" in a tag");
        }
        open_names_.resize(open_starts_.back());
        open_starts_.pop_back();
        state_ = State::Text;
        return;
    case State::EndName:
        if (name_.empty() ? is_name_start(c) : is_name_char(c)) {
            append_utf8(name_, c);
            return;
        }
        if (name_.empty()) {
            fail("\"</\" not followed by a name");
        }
        state_ = State::AfterEndName;
        in_start_tag(c);
        return;
    case State::AfterEndName:
        if (c == '>') {
            close_element(name_);
            state_ = State::Text;
        } else if (!is_space(c)) {
            fail("an unexpected character in an end tag");
        }
        return;
    default:
        return;
    }
}

void XmlChecker::close_element(std::string_view name)
{
    if (open_starts_.empty()) {
        fail("end tag </" + std::string(name) + "> without a start tag");
    }
    const std::string_view open = std::string_view(open_names_).substr(open_starts_.back());
    if (open != name) {
        fail_at("end tag </" + std::string(name) + "> where </" + std::string(open) + "> belongs",
                markup_offset_);
    }
    open_names_.resize(open_starts_.back());
    open_starts_.pop_back();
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
            fail("a CDATA section outside the root element");
        }
        state_ = State::CData;
        run_ = 0;
    } else if (text_ == kDoctype) {
        fail_at("a document type declaration, which package parts may not hold,", markup_offset_);
    } else if (!kComment.starts_with(text_) && !kCdata.starts_with(text_) && !kDoctype.starts_with(text_)) {
        fail("\"<!\" that opens neither a comment nor a CDATA section");
    }
}

void XmlChecker::in_comment(char32_t c)
{
    if (state_ == State::Comment) {
        if (run_ >= 2) {
            if (c != '>') {
                fail("\"--\" inside a comment");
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
        if (name_.empty() ? is_name_start(c) : is_name_char(c)) {
            append_utf8(name_, c);
            return;
        }
        if (name_.empty() || (!is_space(c) && c != '?')) {
            fail("a processing instruction without a proper target");
        }
        if (lowered(name_) == "xml" && !(name_ == "xml" && declaration_allowed_)) {
            fail("an XML declaration that does not open the part");
        }
        text_.clear();
        state_ = State::PiBody;
        run_ = c == '?' ? 1 : 0;
        return;
    }
    if (run_ == 1 && c == '>') {
        end_pi();
        state_ = State::Text;
        run_ = 0;
        return;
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
    const std::string encoding = lowered(declared(text_, "encoding"));
    if (!encoding.empty() && encoding != "utf-8" && encoding != "utf-16") {
        fail("the encoding \"" + declared(text_, "encoding") + "\"; parts are UTF-8 or UTF-16,");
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
    if (text_.starts_with('#')) {
        const char32_t referenced = referenced_character(text_);
        if (!is_xml_char(referenced)) {
            fail_at("the character reference &" + text_ + ";, which names no character XML allows,",
                    reference_offset_);
        }
    } else if (text_ != "lt" && text_ != "gt" && text_ != "amp" && text_ != "apos" && text_ != "quot") {
        fail_at("the undefined entity &" + text_ + ";", reference_offset_);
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
    if (pending_bytes_ != 0 || pending_unit_half_ || high_surrogate_ != 0) {
        fail(encoding_ == Encoding::Utf8 ? "invalid UTF-8" : "invalid UTF-16");
    }
    if (state_ != State::Text) {
        fail("the part ends inside markup");
    }
    if (!open_starts_.empty()) {
        fail("the part ends inside <" + open_names_.substr(open_starts_.back()) + ">");
    }
    if (!seen_root_) {
        fail("no root element");
    }
}

void check_part_xml(std::string_view xml, std::string_view file, std::string_view part)
{
    XmlChecker checker(file, part, kMaxParsedNodes);
    checker.feed(xml);
    checker.finish();
}

}  // namespace quorvane
