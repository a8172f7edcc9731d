// Writes the starting corpus of the fuzz targets: templates and tables built by the test
// fixture builders, covering the shapes the readers know, plus the sample template and table;
// and every XML part of those for the XML check.
//
//     fuzz_seed_writer FOLDER    writes FOLDER/document/*.docx, FOLDER/table/*.xlsx and
//                                FOLDER/xml/*
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "samples/sample_files.h"
#include "support/docx_fixture.h"
#include "support/table_fixture.h"
#include "support/xlsx_fixture.h"
#include "support/zip_fixture.h"

namespace {

using namespace quorvane::testing;
namespace fs = std::filesystem;

// Pairs of a seed name and the XML inside the document body; main wraps them into packages.
// Between them they put the fuzz record's keys into the places where Word keeps text, so that
// filling has something to replace from the first run on.
std::vector<std::pair<std::string, std::string>> template_bodies()
{
    // Cuts the marker oo名称oo in two: the bold run ends in "oo名" and the plain one starts with
    // "称oo". It is found only by joining the text of both runs.
    const std::string split = paragraph_xml(run_xml("姓名：oo名", "<w:b/>") + run_xml("称oo"));
    // Two paragraphs for a single cell, with a marker in each and different run formatting.
    const std::string in_cell =
        paragraph_xml(run_xml("oo名称oo的工资情况")) + paragraph_xml(run_xml("oo金额oo", "<w:i/>"));
    // The names become file names. In tab_break_hyphen, elements stand for the tab and line break
    // that the record's keys "甲\t乙" and "乙\n丙" contain, and the two keys share 乙. In run_wrappers,
    // a marker is divided between a smartTag and a customXml element, and k appears both as
    // inserted and as deleted text. The cell entries wrap rows and cells, or nest a table between
    // paragraphs. The pretty_printed entry has white space between its tags that is not document
    // text.
    return {
        {"markers",
         paragraph_xml(run_xml("这里是姓名：oo名称oo")) +
             table_xml({{in_cell, paragraph_xml(run_xml("oo金额oo"))},
                        {paragraph_xml(run_xml("这里类似进行扩张")), paragraph_xml(run_xml("比如oo关键字oo"))}}) +
             paragraph_xml(run_xml("这里是落款日期：oo落款日期oo"))},
        {"split_marker_two_runs", split + table_xml({{split}})},
        {"tab_break_hyphen",
         R"(<w:p><w:r><w:t>甲</w:t><w:tab/><w:t>乙</w:t><w:br/><w:t>丙</w:t><w:cr/>)"
         R"(<w:noBreakHyphen/><w:t xml:space="preserve"> k </w:t></w:r></w:p>)" +
             table_xml({{R"(<w:p><w:r><w:t>甲</w:t><w:tab/><w:t>乙</w:t></w:r></w:p>)"
                         R"(<w:p><w:r><w:t>丙</w:t></w:r></w:p>)"}})},
        {"run_wrappers",
         R"(<w:p><w:hyperlink r:id="rId2"><w:r><w:t>oo名称oo</w:t></w:r></w:hyperlink>)"
         R"(<w:ins w:id="1" w:author="a"><w:r><w:t>k</w:t></w:r></w:ins>)"
         R"(<w:del w:id="2" w:author="a"><w:r><w:delText>k</w:delText></w:r></w:del>)"
         R"(<w:smartTag w:element="x"><w:r><w:t>oo金</w:t></w:r></w:smartTag>)"
         R"(<w:customXml w:element="y"><w:r><w:t>额oo</w:t></w:r></w:customXml>)"
         R"(<w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple>)"
         R"(<w:sdt><w:sdtPr/><w:sdtContent><w:r><w:t>oo关键字oo</w:t></w:r></w:sdtContent></w:sdt>)"
         R"(</w:p>)"},
        {"cell_wrappers",
         R"(<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid>)"
         R"(<w:customXml w:element="r"><w:tr><w:tc><w:p><w:r><w:t>k</w:t></w:r></w:p></w:tc></w:tr></w:customXml>)"
         R"(<w:sdt><w:sdtContent><w:tr><w:sdt><w:sdtContent><w:tc><w:tcPr/><w:p><w:hyperlink r:id="rId2">)"
         R"(<w:r><w:t>oo名称oo</w:t></w:r></w:hyperlink></w:p></w:tc></w:sdtContent></w:sdt></w:tr>)"
         R"(</w:sdtContent></w:sdt></w:tbl><w:p/>)"},
        {"cell_paragraphs_nested_table",
         table_xml({{R"(<w:tcPr/><w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>)"
                     R"(<w:t>甲</w:t></w:r></w:p><w:p><w:r><w:t>乙</w:t></w:r></w:p>)" +
                     table_xml({{paragraph_xml(run_xml("oo名称oo"))}}) +
                     R"(<w:p><w:r><w:t>丙</w:t><w:drawing><wp:inline/></w:drawing></w:r></w:p>)"}})},
        {"section_properties",
         paragraph_xml(run_xml("oo名称oo")) +
             R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1800")"
             R"( w:bottom="1440" w:left="1800"/></w:sectPr>)"},
        {"pretty_printed",
         "\n  <w:p>\n    <w:pPr>\n      <w:jc w:val=\"left\"/>\n    </w:pPr>\n    <w:r>\n"
         "      <w:t>oo名称oo</w:t>\n    </w:r>\n  </w:p>\n  <w:tbl>\n    <w:tblPr>\n"
         "      <w:tblStyle w:val=\"TableGrid\"/>\n    </w:tblPr>\n    <w:tr>\n      <w:tc>\n"
         "        <w:p>\n          <w:r>\n            <w:t>甲</w:t>\n          </w:r>\n"
         "        </w:p>\n        <w:p>\n          <w:r>\n            <w:t>乙</w:t>\n"
         "          </w:r>\n        </w:p>\n      </w:tc>\n    </w:tr>\n  </w:tbl>\n"
         "  <w:sectPr/>\n"},
        {"entities_and_spaces",
         paragraph_xml(run_xml("  a&b<c>  ")) +
             R"(<w:p><w:r><w:t>&#x4E2D;&amp;&quot;&apos;</w:t></w:r><w:r><w:t><![CDATA[oo名称oo]]></w:t></w:r></w:p>)"},
        {"empty_body", ""},
    };
}

// Hand-written sheet XML for cell shapes spelled out tag by tag. Unlike template_bodies, this
// returns finished package bytes, ready to be written.
std::vector<std::pair<std::string, std::string>> raw_tables()
{
    // The numbers in the "s" cells are positions in the shared strings below. A1 and D1 both point
    // at 0, which repeats a heading, and E1 is absent, which leaves a gap before F1.
    const std::string header =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
        R"(<c r="C1" t="inlineStr"><is><t>k</t></is></c><c r="D1" t="s"><v>0</v></c><c r="F1" t="s"><v>2</v></c></row>)";
    // Order matters here, as cells refer to these by position. Entry 1 is rich text that gives
    // oo金额oo once its runs are joined, and its rPh is a phonetic hint beside the text. Entry 2 has
    // outer spaces and the _x0009_ escape for a tab. Entry 3 is empty.
    const std::string shared =
        R"(<si><t>oo名称oo</t></si><si><r><t>oo金</t></r><r><rPr><b/></rPr><t>额oo</t></r><rPh><t>x</t></rPh></si>)"
        R"(<si><t xml:space="preserve"> _x0009_甲 </t></si><si><t/></si>)";
    // Row 2 goes through the cell types: inline text in two runs, a number with an exponent, a
    // boolean, an error and a formula with its stored text. The next row has no references, so its
    // place follows from what came before: row 3, columns A to C. Row 6 then skips two rows and
    // lists its cells backwards, from C to A.
    const std::string rows = header +
        R"(<row r="2"><c r="A2" t="inlineStr"><is><r><t>李</t></r><r><t>四</t></r></is></c>)"
        R"(<c r="B2"><v>1.5E3</v></c><c r="C2" t="b"><v>1</v></c><c r="D2" t="e"><v>#N/A</v></c>)"
        R"(<c r="F2" t="str"><f>A2</f><v>李四</v></c></row>)"
        R"(<row><c t="s"><v>3</v></c><c><v>-0.25</v></c><c t="d"><v>2024-05-01</v></c></row>)"
        R"(<row r="6" spans="1:3"><c r="C6" s="1"/><c r="B6" t="s"><v>2</v></c><c r="A6"><v>7</v></c></row>)";
    // The wanted sheet comes second, so a reader that took the first one would get the wrong
    // table.
    auto parts = workbook_parts({{"其他", R"(<row r="1"><c r="A1"><v>1</v></c></row>)"}, {"替换信息", rows}}, shared);

    // Starts from a normal workbook to get the surrounding parts right, then swaps in a sheet
    // whose elements all carry the prefix x. A reader matching the bare name "row" would find
    // nothing in it.
    auto prefixed = workbook_parts({{"替换信息", ""}});
    part_named(prefixed, "xl/worksheets/sheet1.xml") =
        R"(<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>oo名称oo</x:t></x:is></x:c></x:row>)"
        R"(<x:row r="2"><x:c r="A2" t="inlineStr"><x:is><x:t>王五</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)";
    return {{"raw_cell_types", make_zip(parts)}, {"raw_prefixed", make_zip(prefixed)}};
}

// Does not create the folder; main has to do that first.
void write_seed(const fs::path& folder, const std::string& name, const std::string& bytes)
{
    write_binary_file(folder / name, bytes);
}

}  // namespace

// Writes documents and tables first, because the XML seeds are taken from the packages found on
// disk afterwards.
int main(int argc, char** argv)
{
    // argv[0] is the program itself, so 2 means exactly one folder was given.
    if (argc != 2) {
        std::cerr << "usage: fuzz_seed_writer FOLDER\n";
        return 2;
    }
    const fs::path documents = fs::path(argv[1]) / "document";
    const fs::path tables = fs::path(argv[1]) / "table";
    // Existing folders are no error, so the program can run again over the same FOLDER.
    fs::create_directories(documents);
    fs::create_directories(tables);

    for (const auto& [name, body] : template_bodies()) {
        write_seed(documents, name + ".docx", make_docx(body));
    }
    quorvane::write_sample_template((documents / "sample_template.docx").string());

    // The heading row repeats oo名称oo and leaves its third cell empty, although the first record
    // has text below it. A blank row separates the two records. The second is shorter than the
    // headings and ends in a tiny negative number.
    write_table((tables / "text_and_numbers.xlsx").string(), "替换信息",
                {{std::string("oo名称oo"), std::string("oo金额oo"), std::monostate{}, std::string("oo名称oo")},
                 {std::string("李四"), 300.0, std::string("甲\n乙"), std::string("张三")},
                 {},
                 {std::string("王五"), -1e-7}});
    for (const auto& [name, bytes] : raw_tables()) {
        write_seed(tables, name + ".xlsx", bytes);
    }
    quorvane::write_sample_table((tables / "sample_table.xlsx").string());

    const fs::path xml = fs::path(argv[1]) / "xml";
    fs::create_directories(xml);
    // Goes through whatever the two folders contain, which includes files from an earlier run.
    for (const fs::path& folder : {documents, tables}) {
        for (const auto& package : fs::directory_iterator(folder)) {
            for (const auto& [part, content] : read_zip(read_binary_file(package.path()))) {
                // The part word/document.xml of markers.docx becomes markers-word_document.xml.
                // The package name in front keeps equally named parts of different packages apart,
                // and a slash left in place would point into a folder that was not created.
                std::string name = package.path().stem().string() + "-" + part;
                std::replace(name.begin(), name.end(), '/', '_');
                write_seed(xml, name, content);
            }
        }
    }
    return 0;
}
