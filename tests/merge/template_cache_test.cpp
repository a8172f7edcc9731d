// The template cache fills copies by splicing changed runs and cells into the template's
// printed text. On every kind of document it must give what opening the template afresh and
// running check_and_change gives: the same document.xml, byte for byte, and the same trace.
#include "merge/template_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "formats/errors.h"
#include "merge/check_and_change.h"
#include "support/batch_run_process.h"
#include "support/docx_fixture.h"
#include "support/raw_zip.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::paragraph_xml;
using testing::run_xml;
using testing::table_xml;

// The two results that must agree whichever way a copy is filled.
struct Filled {
    std::string document_xml;
    std::vector<std::string> trace;
};

// Gives the expected result. The package is parsed again on every call, so nothing from an earlier
// record can affect it.
Filled opened_afresh(const std::string& package, const ReplaceDict& record)
{
    Filled filled;
    DocxDocument document = DocxDocument::from_bytes(package, "模板.docx");
    check_and_change(document, record, [&](const std::string& line) { filled.trace.push_back(line); });
    filled.document_xml = testing::read_zip(document.to_bytes()).at("word/document.xml");
    return filled;
}

// Goes through to_bytes and unpacks the result, so the comparison also covers the packing of the
// copy. The cache is passed in by reference and reused, which lets one record's fill follow
// another's.
Filled from_cache(TemplateCache& cache, const ReplaceDict& record)
{
    Filled filled;
    const FilledDocument document = cache.fill(record, [&](const std::string& line) { filled.trace.push_back(line); });
    filled.document_xml = testing::read_zip(document.to_bytes()).at("word/document.xml");
    return filled;
}

// Each row of kRecords gives seven values in this order, so a key added here needs a value in
// every row. Two of the documents below put "oo" at the end of one paragraph of a cell and "乙" at
// the start of the next, where the key with the line feed can match across them.
const std::shared_ptr<const KeySet> kKeys = std::make_shared<const KeySet>(
    std::vector<std::string>{"oo名称oo", "oo金额oo", "oo\n乙", "前\t", "A", "B", "oo日期oo"});

// Values that test every path: line feeds and tabs, XML's special characters, a value holding
// its own key, a value that makes a later key occur, empty values, values made only of their
// key's characters (one of them gives back the very text a key spread over three runs
// replaces in the middle run).
const std::vector<std::vector<std::string>> kRecords = {
    {"李四", "300", "并", "<&>\"'", "xBx", "y", "5月1日"},
    {"王五\n第二行", "", "\n", "\t制表", "", "B", "  两端空格  "},
    {"oo名称oo再oo名称oo", "oo金额oo", "oo\n乙", "前\t", "A", "oo日期oo", "&amp;"},
    {"称oooo名", "oo", "乙", "前", "AA", "x", "oo日oo"},
    {"Li Si & Co.", "> 300 <", "\"引号\"", "'", "BA", "AB", "2024年"},
};

// Line breaks and indentation between the elements have to come back byte for byte. The first run
// preserves spaces and its text ends in one, while the second has no xml:space attribute. The
// cell's paragraphs end and begin with the two halves of the key that holds a line feed.
std::string pretty_document_xml()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n"
           "  <w:body>\n"
           "    <w:p>\n"
           "      <w:r>\n"
           "        <w:rPr>\n"
           "          <w:b/>\n"
           "        </w:rPr>\n"
           "        <w:t xml:space=\"preserve\">姓名：oo名称oo </w:t>\n"
           "      </w:r>\n"
           "      <w:r>\n"
           "        <w:t>金额oo金额oo</w:t>\n"
           "      </w:r>\n"
           "    </w:p>\n"
           "    <w:tbl>\n"
           "      <w:tr>\n"
           "        <w:tc>\n"
           "          <w:p>\n"
           "            <w:r><w:t>甲oo</w:t></w:r>\n"
           "          </w:p>\n"
           "          <w:p>\n"
           "            <w:r><w:t>乙oo名称oo</w:t></w:r>\n"
           "          </w:p>\n"
           "        </w:tc>\n"
           "      </w:tr>\n"
           "    </w:tbl>\n"
           "    <w:sectPr/>\n"
           "  </w:body>\n"
           "</w:document>\n";
}

struct Case {
    const char* name;
    std::string package;
    // Whether the batch run's way splices copies of it, or fills them the plain way.
    bool splices = true;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// One document for each structure that may stand around, between or inside the runs. The same list
// feeds the splicing test and the test of preparing ahead, so a case added here is checked by
// both.
std::vector<Case> cases()
{
    // The name key is split between a bold run and a plain one, so replacing it has to change two
    // runs.
    const std::string split_cell = paragraph_xml(run_xml("姓名：oo名", "<w:b/>") + run_xml("称oo"));
    // BoundContentControls is the only entry that expects the plain way; its controls are tied to
    // custom XML. In KeyOverThreeRunsWithoutPreservedSpaces the runs "oo名", "称oooo名" and "称oo"
    // join to two name keys in a row, and the middle run holds the end of one and the start of the
    // other. The fourth record's value "称oooo名" is that middle text exactly.
    std::vector<Case> all = {
        {"Hyperlinks",
         testing::make_docx(paragraph_xml(R"(<w:hyperlink r:id="rId2">)" + run_xml("链接oo名称oo") + "</w:hyperlink>" +
                                          run_xml("后oo金额oo")))},
        {"InsertionsAndDeletions",
         testing::make_docx(paragraph_xml(
             R"(<w:ins w:id="1" w:author="a" w:date="2024-01-01T00:00:00Z">)" + run_xml("插入oo名称oo") +
             R"(</w:ins><w:del w:id="2" w:author="a"><w:r><w:delText>oo名称oo</w:delText></w:r></w:del>)" +
             run_xml("A")))},
        {"Fields",
         testing::make_docx(paragraph_xml(
             R"(<w:fldSimple w:instr=" DATE ">)" + run_xml("oo日期oo") + "</w:fldSimple>" +
             R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>)"
             R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" +
             run_xml("oo金额oo") + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)"))},
        {"NestedTables",
         testing::make_docx(
             table_xml({{paragraph_xml(run_xml("外oo名称oo")) +
                             table_xml({{paragraph_xml(run_xml("内oo名称oo")), paragraph_xml(run_xml("B"))}}) +
                             paragraph_xml(run_xml("后oo金额oo")),
                         paragraph_xml(run_xml("无"))}}))},
        {"MergedCells",
         testing::make_docx("<w:tbl><w:tr>"
                            R"(<w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr>)" +
                            paragraph_xml(run_xml("跨列oo名称oo")) +
                            "</w:tc></w:tr><w:tr>"
                            R"(<w:tc><w:tcPr><w:vMerge w:val="restart"/></w:tcPr>)" +
                            paragraph_xml(run_xml("oo金额oo")) + "</w:tc><w:tc>" + paragraph_xml(run_xml("A")) +
                            "</w:tc></w:tr><w:tr>"
                            "<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc><w:tc>" +
                            paragraph_xml(run_xml("B")) + "</w:tc></w:tr></w:tbl>")},
        {"TabsAndBreaks",
         testing::make_docx(
             paragraph_xml("<w:r><w:t>前</w:t><w:tab/><w:t>oo名称oo</w:t><w:br/><w:t>后</w:t></w:r>") +
             table_xml({{paragraph_xml("<w:r><w:t>前</w:t><w:tab/><w:t>oo金额oo</w:t><w:cr/></w:r>")}}))},
        {"MarkersSpreadOverRunsInCells",
         testing::make_docx(
             paragraph_xml(run_xml("姓名：oo名", "<w:b/>") + run_xml("称oo")) +
             table_xml({{split_cell, paragraph_xml(run_xml("oo金", "<w:i/>") + run_xml("额oo", "<w:b/>"))}}))},
        {"KeysWithLineFeeds",
         testing::make_docx(
             table_xml({{paragraph_xml(run_xml("甲oo")) + paragraph_xml(run_xml("乙oo名称oo")),
                         paragraph_xml(run_xml("甲")) + "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>" +
                             paragraph_xml(run_xml("oo\n乙"))}}))},
        {"KeyOverThreeRunsWithoutPreservedSpaces",
         testing::make_docx(table_xml({{paragraph_xml(
                                "<w:r><w:t>oo名</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>称oooo名</w:t></w:r>"
                                "<w:r><w:t>称oo</w:t></w:r><w:r><w:tab/><w:t>A</w:t><w:noBreakHyphen/></w:r>")}}) +
                            paragraph_xml("<w:r><w:t>oo名称oo</w:t></w:r><w:r><w:t>A</w:t></w:r>"))},
        {"ContentControlsAndEmptyParagraphs",
         testing::make_docx(
             "<w:p/>" +
             paragraph_xml("<w:sdt><w:sdtPr/><w:sdtContent>" + run_xml("控件oo名称oo") + "</w:sdtContent></w:sdt>") +
             table_xml({{"<w:p/>"}}) + "<w:sectPr/>")},
        {"BoundContentControls",
         testing::make_zip(testing::with_custom_xml(
             testing::docx_parts(paragraph_xml(testing::bound_control_xml("name", run_xml("甲方：oo名称oo"))) +
                                 paragraph_xml(testing::bound_control_xml("other", run_xml("无"))) +
                                 table_xml({{paragraph_xml(testing::bound_control_xml("amount", run_xml("oo金额oo"))),
                                             testing::bound_control_xml("block", paragraph_xml(run_xml("A")))}})),
             {{"name", "旧名称"}, {"other", "无"}, {"amount", "1"}, {"block", "A"}})),
         false},
    };
    // The fixture wraps a body in its own document element, so the main part is replaced whole to
    // keep the indented text exact.
    auto pretty = testing::docx_parts("");
    for (auto& [name, content] : pretty) {
        if (name == "word/document.xml") {
            content = pretty_document_xml();
        }
    }
    all.push_back({"PrettyPrinted", testing::make_zip(pretty)});
    return all;
}

class Splicing : public ::testing::TestWithParam<Case> {};

TEST_P(Splicing, GivesTheDocumentAndTraceOfOpeningTheTemplateAfresh)
{
    const testing::TempDir folder;
    const std::string path = folder.file("模板.docx");
    testing::write_binary_file(folder.path() / testing::utf8_path("模板.docx"), GetParam().package);
    TemplateCache cache;
    cache.read(path);
    // Checked before any comparison: a cache that had fallen back to the plain way would give
    // equal documents without any splicing being tested.
    ASSERT_EQ(cache.splices(), GetParam().splices);
    // The plain way is run on the same documents as well, so both ways are held to the result of
    // opening the template.
    TemplateCache plain(FillWay::Plain);
    plain.read(path);
    EXPECT_FALSE(plain.splices());
    // Both caches are read once and then filled with every record in turn, so text left over from
    // one record would show up in the next copy.
    for (const auto& values : kRecords) {
        const ReplaceDict record(kKeys, values);
        const Filled expected = opened_afresh(GetParam().package, record);
        const Filled by_the_plain_way = from_cache(plain, record);
        EXPECT_EQ(by_the_plain_way.document_xml, expected.document_xml);
        EXPECT_EQ(by_the_plain_way.trace, expected.trace);
        const Filled spliced = from_cache(cache, record);
        // Guards against an empty comparison: if no key were found, both documents would be the
        // unchanged template and agree anyway.
        EXPECT_GT(expected.trace.size(), 1u);
        EXPECT_EQ(spliced.document_xml, expected.document_xml) << "record " << values[0];
        EXPECT_EQ(spliced.trace, expected.trace) << "record " << values[0];
        // Another table's keys, screened afresh.
        const ReplaceDict other = ReplaceDict::from_pairs({{"oo名称oo", values[0]}, {"A", values[1]}});
        // This fill comes between two with the full key set, so the cache meets changed keys twice
        // in each round. Anything it keeps for one set of keys must not be used for the other.
        EXPECT_EQ(from_cache(cache, other).document_xml, opened_afresh(GetParam().package, other).document_xml);
    }
}

// The case name ends the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Documents, Splicing, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Made ready ahead for the records' keys, or for other keys, the copies are those made without.
TEST(TemplateCache, PreparedAheadGivesTheCopiesMadeWithout)
{
    // Two of the seven keys, so a cache prepared for these has made nothing ready for the other
    // five when the records arrive.
    const auto other_keys = std::make_shared<const KeySet>(std::vector<std::string>{"oo名称oo", "A"});
    const auto copies = [](TemplateCache& cache) {
        std::vector<std::string> packages;
        for (const auto& values : kRecords) {
            // Whole packages are kept, not only document.xml. Equality therefore also needs the
            // same entries in the same order and packing, and nothing that varies from call to
            // call.
            packages.push_back(cache.fill(ReplaceDict(kKeys, values), [](const std::string&) {}).to_bytes());
        }
        return packages;
    };
    for (const Case& c : cases()) {
        // Preparing is allowed before either way of filling, and in both it may change only when
        // the work is done, never the bytes that come out.
        for (const FillWay way : {FillWay::Spliced, FillWay::Plain}) {
            TemplateCache unprepared(way);
            unprepared.read("模板.docx", c.package);
            const std::vector<std::string> expected = copies(unprepared);
            TemplateCache for_these_keys(way);
            for_these_keys.read("模板.docx", c.package);
            // The template has to be read first, as the keys are prepared against its places.
            for_these_keys.prepare_for(kKeys);
            EXPECT_EQ(copies(for_these_keys), expected) << c.name;
            TemplateCache for_other_keys(way);
            for_other_keys.read("模板.docx", c.package);
            // Prepared for the wrong keys, the cache must still fill for the keys each record
            // brings.
            for_other_keys.prepare_for(other_keys);
            EXPECT_EQ(copies(for_other_keys), expected) << c.name;
        }
    }
}

TEST(TemplateCache, RandomPlacesAndRecordsGiveWhatOpeningTheTemplateAfreshGives)
{
    // Texts made of keys, pieces of keys, the characters XML escapes, tabs and line feeds;
    // values made of the same, so that values make keys occur, hold their own keys or are empty.
    std::mt19937 random(20261215);
    // Keys can arise by joining words: "oo", "名称" and "oo" in a row make the name key, and "AB"
    // holds the key "A". The empty word makes shorter and empty texts more frequent.
    const std::vector<std::string> words = {"oo名称oo", "oo", "名称", "A", "AB", "B", "<&>", "\t", "\n", " ", "甲", ""};
    const auto text = [&](std::size_t most) {
        std::string out;
        // The count is drawn once, between zero and `most` words, so a text can be empty.
        for (std::size_t count = random() % (most + 1); count > 0; --count) {
            out += words[random() % words.size()];
        }
        return out;
    };
    // "<&" is two characters in the text but "&lt;&amp;" in the printed XML, so keys have to be
    // matched before escaping. "B\t" is a key that ends in a tab.
    const auto keys = std::make_shared<const KeySet>(std::vector<std::string>{"oo名称oo", "A", "B\t", "<&"});
    for (int round = 0; round < 60; ++round) {
        std::string body;
        for (int paragraph = 0; paragraph < 3; ++paragraph) {
            // C++ leaves open which operand of + is evaluated first, so the same seed may give
            // other bodies with another compiler. For that reason the failure message below prints
            // the body.
            body += paragraph_xml(run_xml(text(4)) + run_xml(text(4)));
        }
        body += table_xml({{paragraph_xml(run_xml(text(3)) + run_xml(text(3))), paragraph_xml(run_xml(text(3)))}});
        const std::string package = testing::make_docx(body);
        TemplateCache cache;
        cache.read("模板.docx", package);
        ASSERT_TRUE(cache.splices());
        // Eight records go through one cache, so a failure may depend on the records filled before
        // it.
        for (int records = 0; records < 8; ++records) {
            // One value for each of the four keys, in their order. A braced list is evaluated from
            // left to right, so these draws come in a fixed sequence.
            const ReplaceDict record(keys, {text(3), text(2), text(2), text(1)});
            const Filled expected = opened_afresh(package, record);
            const Filled spliced = from_cache(cache, record);
            ASSERT_EQ(spliced.document_xml, expected.document_xml) << "round " << round << ", body " << body;
            ASSERT_EQ(spliced.trace, expected.trace) << "round " << round;
        }
    }
}

TEST(TemplateCache, QuorvanePlainOneChoosesThePlainWay)
{
    // Only the exact text "1" chooses the plain way. A null pointer stands for a variable that is
    // not set and gives splicing, as do the empty text and any other value listed.
    for (const auto& [value, way] : {std::pair<const char*, FillWay>{"1", FillWay::Plain},
                                     {nullptr, FillWay::Spliced},
                                     {"", FillWay::Spliced},
                                     {"0", FillWay::Spliced},
                                     {"yes", FillWay::Spliced}}) {
        // The null case is replaced by a word in the message because streaming a null char pointer
        // is undefined.
        EXPECT_EQ(fill_way_named(value), way) << (value ? value : "unset");
    }
}

TEST(TemplateCache, ATemplateChangedDuringARunChangesTheCopiesFromThenOn)
{
    const testing::TempDir folder;
    const std::string path = folder.file("模板.docx");
    const auto first = testing::make_docx(paragraph_xml(run_xml("甲：oo名称oo")));
    // Differs from the first template in one character of the same byte length, so the lengths of
    // the two document parts do not tell them apart.
    const auto second = testing::make_docx(paragraph_xml(run_xml("乙：oo名称oo")));
    const ReplaceDict record = ReplaceDict::from_pairs({{"oo名称oo", "李四"}});
    const auto body_after = [&](TemplateCache& cache) {
        return testing::body_xml_of(cache.fill(record, [](const std::string&) {}).to_bytes());
    };

    TemplateCache cache;
    testing::write_binary_file(folder.path() / testing::utf8_path("模板.docx"), first);
    cache.read(path);
    EXPECT_NE(body_after(cache).find("甲：李四"), std::string::npos);
    testing::write_binary_file(folder.path() / testing::utf8_path("模板.docx"), second);
    // Reading the same path again has to replace what the cache holds; the next copy must show 乙
    // and not the 甲 read before.
    cache.read(path);
    EXPECT_NE(body_after(cache).find("乙：李四"), std::string::npos);

    std::filesystem::remove(folder.path() / testing::utf8_path("模板.docx"));
    // A template that has been removed is an error, even though the cache has already read this
    // path successfully.
    EXPECT_THROW(cache.read(path), FileNotFoundError);
}

TEST(TemplateCache, AMainPartThatIsNotUtf8IsFilledByOpeningTheTemplate)
{
    // UTF-16 with a byte order mark, as some writers store it.
    auto parts = testing::docx_parts("");
    std::string ascii_document = testing::docx_document_xml(paragraph_xml(run_xml("name: KEY")));
    // The declaration has to name the encoding that the bytes are really in, or it would
    // contradict the byte order mark.
    ascii_document.replace(ascii_document.find("UTF-8"), 5, "UTF-16");
    std::string utf16_document = "\xFF\xFE";
    // FF FE marks little-endian order, so each character is followed by its zero high byte. This
    // simple widening is right only for ASCII, which is why the run, the key and the value here
    // are ASCII.
    for (const char c : ascii_document) {
        utf16_document.push_back(c);
        utf16_document.push_back('\0');
    }
    for (auto& [name, content] : parts) {
        if (name == "word/document.xml") {
            content = utf16_document;
        }
    }
    const std::string package = testing::make_zip(parts);
    TemplateCache cache;
    cache.read("模板.docx", package);
    // The cache was made with the default way, so it is the encoding of the main part that rules
    // splicing out.
    EXPECT_FALSE(cache.splices());
    const ReplaceDict record = ReplaceDict::from_pairs({{"KEY", "Li Si"}});
    const Filled expected = opened_afresh(package, record);
    const Filled filled = from_cache(cache, record);
    EXPECT_EQ(filled.document_xml, expected.document_xml);
    EXPECT_EQ(filled.trace, expected.trace);
    // One line of trace shows that the key was found in the UTF-16 text, so the equal results
    // above are not two unchanged documents.
    EXPECT_EQ(filled.trace.size(), 1u);
}

// Copies carry the template's markup deflated anew where that is smaller: a part the template
// stores uncompressed comes out deflated, with the same content; a picture stays as stored.
TEST(TemplateCache, MarkupIsDeflatedAnewWherePicturesStayAsStored)
{
    auto parts = testing::docx_parts(paragraph_xml(run_xml("甲：oo名称oo")));
    std::string styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles "
                         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
    // 200 nearly identical styles deflate very well, which leaves a wide margin for the size check
    // of one quarter below.
    for (int style = 0; style < 200; ++style) {
        styles += "<w:style w:styleId=\"s" + std::to_string(style) + "\"><w:name w:val=\"Style\"/></w:style>";
    }
    styles += "</w:styles>";
    for (auto& [name, content] : parts) {
        if (name == "word/styles.xml") {
            content = styles;
        }
    }
    // 3000 equal bytes would also shrink greatly, so if the picture stays uncompressed, that is
    // not because deflating it would gain nothing.
    parts.emplace_back("word/media/image1.png", std::string(3000, 'p'));
    std::vector<testing::RawEntry> entries = testing::raw_entries(parts);
    for (testing::RawEntry& entry : entries) {
        if (entry.name == "word/styles.xml" || entry.name == "word/media/image1.png") {
            // The stored bytes and the deflated flag must change together, or the entry's header
            // would describe other bytes than those that follow it.
            entry.stored = entry.name == "word/styles.xml" ? styles : std::string(3000, 'p');
            entry.deflated = false;
        }
    }
    const std::string package = testing::make_raw_zip(entries);
    TemplateCache cache;
    cache.read("模板.docx", package);
    ASSERT_TRUE(cache.splices());
    const std::string copy =
        cache.fill(ReplaceDict::from_pairs({{"oo名称oo", "李四"}}), [](const std::string&) {}).to_bytes();

    const auto stored = testing::stored_entries(copy);
    // In a zip file method 8 is deflate and method 0 is stored without compression.
    EXPECT_EQ(stored.at("word/styles.xml").method, 8);
    EXPECT_LT(stored.at("word/styles.xml").compressed_size, styles.size() / 4);
    EXPECT_EQ(stored.at("word/media/image1.png").method, 0);
    const auto contents = testing::read_zip(copy);
    // Unpacking both parts shows that only the packing of the styles changed, and that the picture
    // came through whole.
    EXPECT_EQ(contents.at("word/styles.xml"), styles);
    EXPECT_EQ(contents.at("word/media/image1.png"), std::string(3000, 'p'));
}

}  // namespace
}  // namespace quorvane
