// A batch of rows is read from its text only when it holds nothing a tree would read
// differently; everything else is declined before any of it is used.
#include "formats/xlsx/plain_rows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorvane::xlsx {
namespace {

// Keeps an absent text apart from an empty one: no value shows as -, an empty value as two quotes.
// A text that is itself a dash comes out quoted.
std::string shown(const std::optional<std::string_view>& text)
{
    return text ? "\"" + std::string(*text) + "\"" : "-";
}

// "row r" or "c r t v" for each item, a line each.
std::string described(const std::vector<PlainItem>& items)
{
    // A row shows nothing but its reference, so a type or value left in a row's item would not be
    // noticed here.
    std::string lines;
    for (const PlainItem& item : items) {
        lines += item.row ? "row " + shown(item.reference)
                          : "c " + shown(item.reference) + " " + shown(item.type) + " " + shown(item.value);
        lines += "\n";
    }
    return lines;
}

// One batch and what the scan should make of it. The name also becomes the test's name, so it must
// be unique and hold just letters, digits and underscores.
struct ScanCase {
    const char* name;
    std::string text;
    // The items read, or kLeftToTheTree.
    std::string items;
};

// Cannot be mistaken for a reading, since each line from described starts with "row " or "c " and
// an empty batch gives an empty string.
const std::string kLeftToTheTree = "left to the tree";

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScanCase. Without it a failure would dump the struct's bytes.
void PrintTo(const ScanCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlainRows : public ::testing::TestWithParam<ScanCase> {};

TEST_P(PlainRows, ReadsOrDeclinesTheBatch)
{
    const ScanCase& c = GetParam();
    std::vector<PlainItem> items;
    // When the scan declines, the items are not looked at, so whatever it had put there by then is
    // not part of what is tested.
    EXPECT_EQ(scan_plain_rows(c.text, items) ? described(items) : kLeftToTheTree, c.items);
}

// The first seven cases are read, the rest declined. A formula is skipped and its value kept, so
// B1 gives 12.5; an empty v gives "" but a missing one -; of a repeated attribute the first
// counts, and x:r is not r. Declined text is what an XML parser would change or structure
// differently: a reference such as &amp; is replaced, a carriage return and line feed become one
// line feed, a tab or line feed in an attribute becomes a space, and unexpected elements or text
// need a tree.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainRows,
    ::testing::Values(
        ScanCase{"what_writers_write",
                 "<row r=\"1\" spans=\"1:3\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                 "<c r=\"B1\" s=\"2\"><f>SUM(C1:C9)</f><v>12.5</v></c><c r=\"C1\" s=\"1\"/></row>",
                 "row \"1\"\nc \"A1\" \"s\" \"0\"\nc \"B1\" - \"12.5\"\nc \"C1\" - -\n"},
        ScanCase{"white_space_between_tags_and_in_values",
                 "\n  <row r = '2' >\n    <c t='str' r='B2'>\n      <v> a b </v>\n    </c >\n  </row >\n",
                 "row \"2\"\nc \"B2\" \"str\" \" a b \"\n"},
        ScanCase{"no_references_empty_rows_and_values",
                 "<row/><row><c><v/></c><c t=\"\"><v></v></c><c><f/><v>1</v></c></row>",
                 "row -\nrow -\nc - - \"\"\nc - \"\" \"\"\nc - - \"1\"\n"},
        ScanCase{"the_first_of_each_attribute_name_and_no_prefixed_one",
                 "<row x:r=\"9\"><c x:t=\"b\" r=\"A1\"><v>1</v></c></row>", "row -\nc \"A1\" - \"1\"\n"},
        ScanCase{"the_first_of_a_name_given_twice", "<row r=\"1\" r=\"2\"><c t=\"n\" t=\"s\"/></row>",
                 "row \"1\"\nc - \"n\" -\n"},
        ScanCase{"an_inline_string_type_without_its_text", "<row><c t=\"inlineStr\"/></row>",
                 "row -\nc - \"inlineStr\" -\n"},
        ScanCase{"nothing", " \n ", ""},
        ScanCase{"a_reference", "<row><c t=\"str\"><v>a&amp;b</v></c></row>", kLeftToTheTree},
        ScanCase{"a_reference_in_a_formula", "<row><c><f>A1&amp;B1</f><v>1</v></c></row>", kLeftToTheTree},
        ScanCase{"a_carriage_return", "<row><c t=\"str\"><v>a\r\nb</v></c></row>", kLeftToTheTree},
        ScanCase{"a_comment", "<row><!-- x --><c><v>1</v></c></row>", kLeftToTheTree},
        ScanCase{"a_comment_between_rows", "<row/><!-- x --><row/>", kLeftToTheTree},
        ScanCase{"a_cdata_section", "<row><c t=\"str\"><v><![CDATA[x]]></v></c></row>", kLeftToTheTree},
        ScanCase{"a_processing_instruction", "<row><?x y?></row>", kLeftToTheTree},
        ScanCase{"an_inline_string", "<row><c t=\"inlineStr\"><is><t>x</t></is></c></row>", kLeftToTheTree},
        ScanCase{"a_prefixed_row", "<x:row><x:c><x:v>1</x:v></x:c></x:row>", kLeftToTheTree},
        ScanCase{"a_prefixed_cell", "<row><x:c><v>1</v></x:c></row>", kLeftToTheTree},
        ScanCase{"another_element_among_rows", "<row/><rowx/>", kLeftToTheTree},
        ScanCase{"another_element_in_a_row", "<row><extLst/></row>", kLeftToTheTree},
        ScanCase{"another_element_in_a_cell", "<row><c><v>1</v><extLst/></c></row>", kLeftToTheTree},
        ScanCase{"an_element_in_a_value", "<row><c><v>1<x/></v></c></row>", kLeftToTheTree},
        ScanCase{"an_element_in_a_formula", "<row><c><f><x/></f></c></row>", kLeftToTheTree},
        ScanCase{"text_in_a_row", "<row>x<c/></row>", kLeftToTheTree},
        ScanCase{"text_in_a_cell", "<row><c>x<v>1</v></c></row>", kLeftToTheTree},
        ScanCase{"a_second_value", "<row><c><v>1</v><v>2</v></c></row>", kLeftToTheTree},
        ScanCase{"a_tab_in_an_attribute", "<row r=\"1\t\"/>", kLeftToTheTree},
        ScanCase{"a_line_feed_in_an_attribute", "<row><c r=\"A1\n\"/></row>", kLeftToTheTree}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a batch of one enormous row holds more rows and cells than the list may: it is left to
// the tree, whose size is bounded.
TEST(PlainRowsLimit, AtMost65536RowsAndCells)
{
    // The row counts as an item too: 1 + 65,535 cells is exactly 65,536, which is still accepted.
    // The row is left open here so that the last check can add one more cell and pass the limit by
    // one.
    std::string row = "<row>";
    for (int cell = 0; cell < 65535; ++cell) {
        row += "<c/>";
    }
    std::vector<PlainItem> items;
    EXPECT_TRUE(scan_plain_rows(row + "</row>", items));
    EXPECT_EQ(items.size(), 65536u);
    EXPECT_FALSE(scan_plain_rows(row + "<c/></row>", items));
}

}  // namespace
}  // namespace quorvane::xlsx
