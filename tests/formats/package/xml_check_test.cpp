/*
 * Checks XmlChecker from outside: which parts it accepts, the exact message and byte offset it
 * gives for those it refuses, and the content marks it reports. Samples reach the checker through
 * two helpers that cut them into chunks, call feed for each and then finish. failure_fed turns a
 * thrown DamagedPackageError into its message, while marks_fed lets it escape and returns the
 * marks. The tests for acceptance and for breaches go through failure_of, which repeats the check
 * with three chunk sizes, so a result that depends on where the input is cut fails there too. A
 * breach is compared by its whole message, so rewording one in the checker means changing the
 * table at the end.
 */
#include "formats/package/xml_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>

#include "formats/errors.h"
#include "support/utf16.h"

namespace quorvane {
namespace {

// The message of the failure a checker with `node_limit` gives checking `xml` fed in chunks
// of `chunk` bytes (0: whole); "" when it passes.
std::string failure_fed(std::string_view xml, std::size_t chunk, std::size_t node_limit = static_cast<std::size_t>(-1))
{
    // A new checker for each run, so nothing read in one pass carries over to the next. The two
    // names come back in the message, and XmlBreach spells them out in the text it expects, so the
    // three strings change together.
    XmlChecker checker("f.docx", "p.xml", node_limit);
    try {
        // With chunk 0 the step is the whole length, so one feed takes the entire part. An empty
        // part skips the loop altogether, which leaves finish to report "no root element at offset
        // 0".
        const std::size_t step = chunk == 0 ? std::max<std::size_t>(xml.size(), 1) : chunk;
        for (std::size_t at = 0; at < xml.size(); at += step) {
            // substr cuts the count down to what is left, so the last chunk may be short: seven
            // bytes in steps of three go in as 3, 3 and 1.
            checker.feed(xml.substr(at, step));
        }
        // Has to stay inside the try, since some breaches show only once the input is known to be
        // over: "<a><b/>" is fine byte by byte and fails here, at offset 7, because <a> is still
        // open.
        checker.finish();
    } catch (const DamagedPackageError& error) {
        // Becomes a std::string of its own before the error object goes away. Only this exception
        // type counts as a verdict on the part; another type would leave the function and fail the
        // running test.
        return error.what();
    }
    return "";
}

// The message of the failure checking `xml` gives, fed whole, one byte at a time, or in
// chunks of three bytes; "" when it passes. All ways must agree.
std::string failure_of(std::string_view xml)
{
    // The whole feed is the reference the other two are held to, and its message is what callers
    // compare with their expectation.
    const std::string whole = failure_fed(xml, 0);
    // Single bytes put a cut inside every character longer than one byte, every name and every
    // delimiter such as "]]>" or "?>".
    EXPECT_EQ(whole, failure_fed(xml, 1)) << xml;
    // Steps of three let short tokens arrive whole but split longer ones at shifting places, so
    // chunks that begin and end in mid-token are covered as well. EXPECT rather than ASSERT is
    // needed here, as ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(whole, failure_fed(xml, 3)) << xml;
    return whole;
}

// Many samples sit just inside a rule that XmlBreach tests from the other side. "]]" in text
// passes while "]]>" fails; p:x beside q:x passes with the prefixes bound to u and v but fails
// with both bound to u. In the sample with 'u&#9;' and 'u\t' the reference keeps its tab while the
// literal tab is normalized to a space, so the two namespaces differ and p:x and q:x do not clash.
TEST(XmlCheck, WellFormedPartsPass)
{
    // Built by hand as little-endian UTF-16: the two bytes FF FE, then each ASCII character
    // followed by a zero byte. This works for ASCII only; samples with other characters go through
    // utf16_with_bom.
    const std::string utf16 = [] {
        std::string text = "\xFF\xFE";
        for (const char c : std::string_view("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b='1'/>")) {
            text += c;
            text += '\0';
        }
        return text;
    }();
    // The list holds std::string objects, not literals, so that the UTF-16 sample with its zero
    // bytes can stand among the others at full length.
    for (const std::string& xml : {
             // The line break is a separate ordinary literal because a raw string would keep \r\n
             // as four visible characters.
             std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                         "\r\n<a/>"),
             std::string("\xEF\xBB\xBF<a x='1' y=\"&lt;&#x10FFFF;&#9;\">t&amp;&gt;&quot;&apos;&#38;</a>"),
             std::string("<!-- c - d --><?pi data?><a><![CDATA[<]]]>x]]<b/>中文😀</a>\n<!--e-->  "),
             std::string("<w:a xmlns:w=\"u\" w:b=\"1\" b=\"2\"><w:c\n\tw:d = '>' /></w:a   >"),
             std::string("<a>]]</a>"),
             std::string("<?xml version = '1.1'\tstandalone=\"no\" ?><a/>"),
             // Namespaces: declared on the tag itself or above, redeclared, the default one
             // unset, the reserved prefix "xml" used bare or bound to its own namespace.
             std::string("<p:a xmlns:p='u' p:b='1' b='2'><q:c xmlns:q='v' xmlns:p='w' p:b='3'/><p:d/></p:a>"),
             std::string("<a xmlns='u' xml:lang='zh'><b xmlns=''/><xml:c/></a>"),
             std::string(
                 "<a xmlns:xml='http://www.w3.org/XML/1998/namespace' xmlns:p='u&#9;' xmlns:q='u\t' p:x='1' q:x='2'/>"),
             std::string("<a xmlns:p='u' xmlns:q='v' p:x='1' q:x='2' x='3'/>"),
             std::string("<a xmlnsx='u' xmlns:xmlfoo='v' xmlns:Xml='w'><?pi x:y?></a>"),
             utf16,
             // Tags read whole where they can (past a part's first four bytes): spaced out,
             // prefixed, many attributes, end names that only begin like the open one's.
             std::string("<root><a  b = '1'\n\tc=\"2\"\r\n/></root>"),
             std::string("<p:a xmlns:p='u'><p:b x='1' y=\"2\"></p:b  ><p:c/><a.b-c_d9/></p:a>"),
             std::string("<root><a a1='1' a2='2' a3='3' a4='4' a5='5' a6='6' a7='7' a8='8' a9='9' a10='10'/></root>"),
             std::string("<root><ab><a></a></ab></root>"),
         }) {
        EXPECT_EQ(failure_of(xml), "") << xml;
    }
}

// A part in UTF-16 declaring `encoding`, with or without its byte-order mark.
std::string utf16_part(std::string_view encoding, bool little_endian, bool marked)
{
    // The declared name and the real byte order are independent arguments, so the same helper
    // makes matching parts for the test below and contradictory ones for the breaches, such as
    // "UTF-16BE" over little-endian bytes.
    std::string xml = testing::utf16_with_bom(
        "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?><a b='1'>中😀</a>", little_endian);
    // Dropping the two bytes of the mark moves every later offset down by two. That is why the
    // breach for marked "UTF-16BE" expects offset 82 and the one for unmarked "utf-16le", a name
    // of the same length, expects 80.
    return marked ? xml : xml.substr(2);
}

TEST(XmlCheck, Utf16PartsMayNameTheirByteOrder)
{
    // Without the mark the byte order has to be told from the opening "<" itself, stored as 3C 00
    // or 00 3C.
    for (const bool marked : {true, false}) {
        // Plain "UTF-16" fits either byte order and so stands in both lists; the names ending in
        // LE or BE pass only with their own order. Letter case does not matter.
        for (const char* encoding : {"UTF-16", "utf-16", "UTF-16LE", "Utf-16le"}) {
            EXPECT_EQ(failure_of(utf16_part(encoding, true, marked)), "") << encoding << marked;
        }
        for (const char* encoding : {"UTF-16", "UTF-16BE", "utf-16BE"}) {
            EXPECT_EQ(failure_of(utf16_part(encoding, false, marked)), "") << encoding << marked;
        }
    }
}

// The node limit stops the check at the same tag, attribute or text however the part comes:
// fed bytewise, a text that starts beyond ASCII starts character by character.
TEST(XmlCheck, NodeLimitFailsAtTheSameOffsetFedWholeOrBytewise)
{
    // Mixes three elements, three attributes and three stretches of text, one of them opening with
    // characters beyond ASCII and one with a reference, so that the limit falls on a different
    // kind of node as it rises.
    const std::string_view xml = "<a b='1' c='2'><d/>text<e f='3'>中文</e>&amp;x</a>";
    // Every limit up to 9 has to be exceeded, so taking nodes out of the sample may call for a
    // lower upper bound here.
    for (std::size_t limit = 1; limit <= 9; ++limit) {
        const std::string whole = failure_fed(xml, 0, limit);
        // Needed beside the comparison below: if the limit were not reached, both runs would
        // return "" and agree without having tested anything.
        EXPECT_NE(whole.find("more than"), std::string::npos) << limit;
        EXPECT_EQ(whole, failure_fed(xml, 1, limit)) << limit;
    }
}

// The marks a check of `xml` fed in chunks of `chunk` bytes (0: whole) leaves of the content
// of the element `name` at `depth`.
XmlChecker::ContentMarks marks_fed(std::string_view xml, std::size_t chunk, std::string_view name, std::size_t depth)
{
    XmlChecker checker("f.xlsx", "p.xml");
    // Asked for before the first feed, so that even a root element at depth 0 goes by with the
    // request in place.
    checker.mark_content_of(name, depth);
    const std::size_t step = chunk == 0 ? xml.size() : chunk;
    for (std::size_t at = 0; at < xml.size(); at += step) {
        checker.feed(xml.substr(at, step));
    }
    // Nothing is caught here: a sample that is not well-formed throws out of the helper and fails
    // the test, so marks are compared for accepted parts only.
    checker.finish();
    // Returned by value, as the checker ends with this function.
    return checker.content_marks();
}

// One sample for the marks test. Expected positions are given as pieces of the sample rather than
// as numbers, so the XML can be edited without recounting bytes.
struct MarkedContent {
    const char* name;
    std::string xml;
    const char* element;
    // The number of open ancestors: 0 for the root, 1 for its children. In "only_at_its_depth" the
    // data inside <a> is at depth 2 and is passed over for the later one at depth 1.
    std::size_t depth;
    // The marks as the texts they follow or (for the end) precede; nullptr for none.
    const char* begin_after;
    // For an element written as <data/> the content is empty and both marks meet just after the
    // tag. In "empty", "<data/>" ends at offset 13 and "<data><r/>" starts there, so begin and end
    // are both 13.
    const char* end_before;
    // Text does not count as a child here: in "children_of_every_kind" the mark stays after "<?pi
    // x?>" although "text" follows, and "text_only" has no such mark at all.
    const char* last_child_after;
};

// Where the content of an element begins and ends, and where its children last ended, the same
// however the part comes; and in a part stored as UTF-16, at the same characters.
TEST(XmlCheck, MarksTheContentOfTheFirstElementOfTheNameAtTheDepth)
{
    // Also the value the checker's marks must hold when there is nothing to mark, as the "absent"
    // case compares all three with it.
    const std::size_t none = std::string::npos;
    const MarkedContent cases[] = {
        {"children_of_every_kind",
         "<?xml version='1.0'?><root><head/><data a='1'>\n<r>1</r>"
         "<!--c--><r/><![CDATA[x]]><?pi x?>text</data><tail/></root>",
         "data", 1, "<data a='1'>", "</data><tail/>", "<?pi x?>"},
        {"an_element_read_by_character", "<root><data x='&amp;'><r y='&lt;'>&gt;</r ></data ></root>", "data", 1,
         "<data x='&amp;'>", "</data >", "</r >"},
        {"empty", "<root><data/><data><r/></data></root>", "data", 1, "<data/>", "<data><r/>", nullptr},
        {"prefixed", "<x:root xmlns:x='u'><x:data><x:r/></x:data></x:root>", "data", 1, "<x:data>", "</x:data>",
         "<x:r/>"},
        {"only_at_its_depth", "<root><a><data><r/></data></a><data><s/></data></root>", "data", 1, "</a><data>",
         "</data></root>", "<s/>"},
        {"the_same_name_within", "<root><data><data><r/></data></data></root>", "data", 1, "<root><data>",
         "</data></root>", "<r/></data>"},
        {"text_only", "<root><data>text</data></root>", "data", 1, "<data>", "</data>", nullptr},
        {"the_root", "<!--a--><sst count='2'><si/><si><t>x</t></si></sst><!--b-->", "sst", 0, "<sst count='2'>",
         "</sst>", "</si>"},
        {"absent", "<root><a/></root>", "data", 1, nullptr, nullptr, nullptr},
    };
    for (const MarkedContent& marked : cases) {
        const std::string_view xml = marked.xml;
        const auto after = [&](const char* text) {
            // Takes the first occurrence, so each text must be long enough to be found first at
            // the intended place. "the_same_name_within" uses "<root><data>" and "</data></root>"
            // because the bare tags would not tell outer from inner. In "the_root" the start tag
            // is found at 8 and is 15 long, which gives begin 23.
            return text == nullptr ? none : xml.find(text) + std::strlen(text);
        };
        const std::size_t begin = after(marked.begin_after);
        const std::size_t end = marked.end_before == nullptr ? none : xml.find(marked.end_before);
        const std::size_t last_child_end = after(marked.last_child_after);
        for (const std::size_t chunk : {0, 1, 3}) {
            const XmlChecker::ContentMarks marks = marks_fed(xml, chunk, marked.element, marked.depth);
            EXPECT_EQ(marks.begin, begin) << marked.name << " in chunks of " << chunk;
            EXPECT_EQ(marks.end, end) << marked.name << " in chunks of " << chunk;
            EXPECT_EQ(marks.last_child_end, last_child_end) << marked.name << " in chunks of " << chunk;
        }
        // In UTF-16 every character before a mark takes two bytes, after the two of the mark.
        const auto in_utf16 = [&](std::size_t offset) { return offset == none ? none : 2 + 2 * offset; };
        // The conversion holds because the samples are pure ASCII, one byte in UTF-8 against two
        // in UTF-16; a begin of 23 becomes 2 + 46 = 48. A sample with other characters would need
        // its characters counted instead of its bytes.
        const XmlChecker::ContentMarks marks = marks_fed(testing::utf16_with_bom(xml), 0, marked.element, marked.depth);
        EXPECT_EQ(marks.begin, in_utf16(begin)) << marked.name << " in UTF-16";
        EXPECT_EQ(marks.end, in_utf16(end)) << marked.name << " in UTF-16";
        EXPECT_EQ(marks.last_child_end, in_utf16(last_child_end)) << marked.name << " in UTF-16";
    }
}

struct Breach {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique and made of letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // A std::string and not a pointer, since some samples contain zero bytes; those pass an
    // explicit length, such as 8 for "<a>\0</a>", which would otherwise end after "<a>".
    std::string xml;
    // The part of the message between the brackets. Offsets count bytes from 0 and include a
    // byte-order mark: "utf16_declared_for_utf8" has its "?>" end at 38 within the text and is
    // reported at 41, after the three bytes of the mark.
    const char* what_and_offset;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Breach. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Breach& breach, std::ostream* out)
{
    *out << breach.name;
}

class XmlBreach : public ::testing::TestWithParam<Breach> {};

TEST_P(XmlBreach, NamesPartCauseAndOffset)
{
    // Compares the complete message, and through failure_of does so for all three chunk sizes, so
    // the offset must not depend on how much input had arrived when the breach was noticed.
    EXPECT_EQ(failure_of(GetParam().xml),
              std::string("f.docx: part p.xml: not well-formed XML (") + GetParam().what_and_offset + ")");
}

// Where an offset points depends on the breach: a repeated attribute at its second name (15 in
// "duplicate_attribute"), "]]>" in text at its ">" (5), a refused encoding at the ">" closing the
// declaration (35 for "GBK"). Several cases repeat a breach inside <root>, past the first four
// bytes, where tags may be read whole; both ways of reading must agree. "attributes_run_together"
// reports 8, and its inner twin 14, six more for "<root>".
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlBreach,
    ::testing::Values(
        Breach{"lone_continuation_byte", "<a>\x80</a>", "invalid UTF-8 at offset 3"},
        Breach{"overlong_slash", "<a>\xC0\xAF</a>", "invalid UTF-8 at offset 3"},
        Breach{"encoded_surrogate", "<a>\xED\xA0\x80</a>", "invalid UTF-8 at offset 3"},
        Breach{"beyond_unicode", "<a>\xF4\x90\x80\x80</a>", "invalid UTF-8 at offset 3"},
        Breach{"cut_sequence", "<a>\xE4\xB8</a>", "invalid UTF-8 at offset 3"},
        Breach{"cut_at_the_end", "<a/>\xE4", "invalid UTF-8 at offset 5"},
        Breach{"lone_utf16_surrogate", std::string("\xFF\xFE<\0a\0>\0\x00\xDC<\0", 12), "invalid UTF-16 at offset 8"},
        Breach{"control_character", "<a>\x01</a>", "character U+0001, which XML does not allow, at offset 3"},
        Breach{"vertical_tab", "<a>\x0B</a>", "character U+000B, which XML does not allow, at offset 3"},
        Breach{"nul", std::string("<a>\0</a>", 8), "character U+0000, which XML does not allow, at offset 3"},
        Breach{"u_fffe", "<a>\xEF\xBF\xBE</a>", "character U+FFFE, which XML does not allow, at offset 3"},
        Breach{"u_ffff_in_attribute", "<a b=\"\xEF\xBF\xBF\"/>",
               "character U+FFFF, which XML does not allow, at offset 6"},
        Breach{"reference_to_1", "<a>x&#1;</a>",
               "the character reference &#1;, which names no character XML allows, at offset 4"},
        Breach{"reference_to_0_in_attribute", "<a b='&#0;'/>",
               "the character reference &#0;, which names no character XML allows, at offset 6"},
        Breach{"reference_to_1f", "<a>&#x1F;</a>",
               "the character reference &#x1F;, which names no character XML allows, at offset 3"},
        Breach{"reference_to_fffe", "<a>&#xFFFE;</a>",
               "the character reference &#xFFFE;, which names no character XML allows, at offset 3"},
        Breach{"reference_to_surrogate", "<a>&#xD800;</a>",
               "the character reference &#xD800;, which names no character XML allows, at offset 3"},
        Breach{"reference_beyond_unicode", "<a>&#1114112;</a>",
               "the character reference &#1114112;, which names no character XML allows, at offset 3"},
        Breach{"undefined_entity", "<a>&nbsp;</a>", "the undefined entity &nbsp; at offset 3"},
        Breach{"bare_ampersand", "<a>a & b</a>", "an unfinished reference at offset 5"},
        Breach{"duplicate_attribute", "<a b=\"1\" c=\"2\" b=\"3\"/>", "attribute \"b\" given twice at offset 15"},
        Breach{"document_type", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
               "a document type declaration, which package parts may not hold, at offset 21"},
        Breach{"unknown_declaration", "<!ELEMENT a ANY><a/>",
               "\"<!\" that opens neither a comment nor a CDATA section at offset 2"},
        Breach{"end_name_longer_than_the_open_one", "<root><a></ab></root>",
               "end tag </ab> where </a> belongs at offset 9"},
        Breach{"end_name_shorter_than_the_open_one", "<root><ab></a></root>",
               "end tag </a> where </ab> belongs at offset 10"},
        Breach{"two_names_in_an_end_tag", "<root></root b>", "an unexpected character in an end tag at offset 13"},
        Breach{"end_tag_outside_the_root", "<root/></root>", "end tag </root> without a start tag at offset 13"},
        Breach{"slash_apart_from_its_bracket", "<root><a/ ></root>",
               "\"/\" not followed by \">\" in a tag at offset 9"},
        Breach{"attribute_without_value", "<root><a b c='1'/></root>", "attribute \"b\" without a value at offset 11"},
        Breach{"inner_attribute_given_twice", "<root><a b='1' b='2'/></root>",
               "attribute \"b\" given twice at offset 15"},
        Breach{"control_character_in_a_value", "<root><a b='\x01'/></root>",
               "character U+0001, which XML does not allow, at offset 12"},
        Breach{"ninth_attribute_given_twice",
               "<root><a a1='1' a2='2' a3='3' a4='4' a5='5' a6='6' a7='7' a8='8' a1='9'/></root>",
               "attribute \"a1\" given twice at offset 65"},
        Breach{"inner_attributes_run_together", "<root><a b='1'c='2'/></root>",
               "attributes not separated by white space at offset 14"},
        Breach{"inner_second_root", "<root/><a></a>", "a second root element at offset 8"},
        Breach{"inner_unbound_prefix", "<root><p:a x='1'/></root>", "the undeclared prefix \"p\" at offset 7"},
        Breach{"mismatched_end_tag", "<a><b></a></b>", "end tag </a> where </b> belongs at offset 6"},
        Breach{"unclosed_element", "<a><b/>", "the part ends inside <a> at offset 7"},
        Breach{"unclosed_tag", "<a><b", "the part ends inside markup at offset 5"},
        Breach{"no_root", "  <!-- only -->", "no root element at offset 15"},
        Breach{"empty", "", "no root element at offset 0"},
        Breach{"second_root", "<a/><b/>", "a second root element at offset 5"},
        Breach{"text_after_root", "<a/>x", "text outside the root element at offset 4"},
        Breach{"late_declaration", "<a/><?xml version=\"1.0\"?>",
               "an XML declaration that does not open the part at offset 9"},
        Breach{"other_encoding", "<?xml version=\"1.0\" encoding=\"GBK\"?><a/>",
               "the encoding \"GBK\"; parts are UTF-8 or UTF-16, at offset 35"},
        Breach{"declaration_without_version", "<?xml encoding=\"UTF-8\"?><a/>",
               "an XML declaration that is not well-formed at offset 23"},
        Breach{"declaration_out_of_order", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>",
               "an XML declaration that is not well-formed at offset 54"},
        Breach{"declaration_with_other_version", "<?xml version=\"2.0\"?><a/>",
               "an XML declaration that is not well-formed at offset 20"},
        Breach{"utf16_declared_for_utf8", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
               "the encoding \"UTF-16\" declared for a part in UTF-8, at offset 41"},
        Breach{"utf16be_declared_for_utf16le", utf16_part("UTF-16BE", true, true),
               "the encoding \"UTF-16BE\" declared for a part in UTF-16LE, at offset 82"},
        Breach{"utf16le_declared_for_utf16be_without_a_mark", utf16_part("utf-16le", false, false),
               "the encoding \"utf-16le\" declared for a part in UTF-16BE, at offset 80"},
        Breach{"utf16le_declared_for_utf8", "<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a/>",
               "the encoding \"UTF-16LE\" declared for a part in UTF-8, at offset 40"},
        Breach{"utf8_declared_for_utf16be", utf16_part("UTF-8", false, true),
               "the encoding \"UTF-8\" declared for a part in UTF-16BE, at offset 76"},
        Breach{"utf16_with_another_byte_order_name", utf16_part("UTF-16XE", true, true),
               "the encoding \"UTF-16XE\"; parts are UTF-8 or UTF-16, at offset 82"},
        Breach{"less_than_in_attribute", "<a b=\"<\"/>", "\"<\" in an attribute value at offset 6"},
        Breach{"unquoted_attribute", "<a b=1/>", "an attribute value without quotes at offset 5"},
        Breach{"attributes_run_together", "<a b='1'c='2'/>", "attributes not separated by white space at offset 8"},
        Breach{"double_dash_in_comment", "<a><!-- a -- b --></a>", "\"--\" inside a comment at offset 12"},
        Breach{"cdata_end_in_text", "<a>]]></a>", "\"]]>\" in text at offset 5"},
        Breach{"name_starting_with_digit", "<1a/>", "\"<\" not followed by a name at offset 1"},
        Breach{"unbound_element_prefix", "<a><w:b/></a>", "the undeclared prefix \"w\" at offset 4"},
        Breach{"prefix_bound_only_in_a_sibling", "<a><b xmlns:q='v'/><q:c/></a>",
               "the undeclared prefix \"q\" at offset 20"},
        Breach{"unbound_attribute_prefix", "<a xmlns:w14='u'><b xmljs:w14='v'/></a>",
               "the undeclared prefix \"xmljs\" at offset 20"},
        Breach{"empty_prefix", "<a><:gridCol/></a>", "the name \":gridCol\", which is no qualified name, at offset 4"},
        Breach{"empty_local_part", "<a xmlns:p='u'><p:/></a>",
               "the name \"p:\", which is no qualified name, at offset 16"},
        Breach{"two_colons", "<a xmlns:p='u'><p:b:c/></a>",
               "the name \"p:b:c\", which is no qualified name, at offset 16"},
        Breach{"local_part_starting_with_digit", "<a xmlns:p='u' p:1='x'/>",
               "the name \"p:1\", which is no qualified name, at offset 15"},
        Breach{"attribute_with_empty_prefix", "<a :b='1'/>",
               "the name \":b\", which is no qualified name, at offset 3"},
        Breach{"same_attribute_through_two_prefixes", "<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>",
               "attribute \"q:x\" given twice, as \"p:x\" names the same namespace, at offset 35"},
        Breach{"same_namespace_after_references", "<a xmlns:p='a&amp;b' xmlns:q='a&#38;b' p:x='1' q:x='2'/>",
               "attribute \"q:x\" given twice, as \"p:x\" names the same namespace, at offset 47"},
        Breach{"declaring_xmlns", "<a xmlns:xmlns='u'/>", "a declaration of the reserved prefix \"xmlns\" at offset 3"},
        Breach{"rebinding_xml", "<a xmlns:xml='u'/>",
               "the reserved prefix \"xml\" bound to another namespace at offset 3"},
        Breach{"prefix_bound_to_the_xml_namespace", "<a xmlns:p='http://www.w3.org/XML/1998/namespace'/>",
               "the prefix \"p\" bound to a reserved namespace at offset 3"},
        Breach{"default_bound_to_the_xmlns_namespace", "<a xmlns='http://www.w3.org/2000/xmlns/'/>",
               "the default namespace bound to a reserved namespace at offset 3"},
        Breach{"unbinding_a_prefix", "<a xmlns:p=''/>", "the prefix \"p\" bound to no namespace at offset 3"},
        Breach{"element_in_xmlns", "<xmlns:a/>", "the undeclared prefix \"xmlns\" at offset 1"},
        Breach{"pi_data_without_space", "<a><?x?6?></a>",
               "a processing instruction without a proper target at offset 7"},
        Breach{"colon_in_pi_target", "<a><?p:i x?></a>",
               "a processing instruction without a proper target at offset 6"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane
