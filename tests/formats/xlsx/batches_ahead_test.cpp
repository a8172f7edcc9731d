#include "formats/xlsx/batches_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/errors.h"
#include "formats/package/package.h"
#include "tests/support/utf16.h"
#include "tests/support/zip_fixture.h"

namespace quorvane::xlsx {
namespace {

Package package_holding(const std::string& part)
{
    return Package::from_bytes(testing::make_zip({{"p.xml", part}}), "t.xlsx", texts::PackageType::Workbook);
}

// Rows enough for several batches, each row numbered.
std::string rows(int count)
{
    std::string text;
    for (int row = 1; row <= count; ++row) {
        text += "<row r=\"" + std::to_string(row) + "\"><c><v>" + std::string(40, 'x') + "</v></c></row>";
    }
    return text;
}

// The batches come in order, whole rows each, and join to the container's content; what is
// left is the part without it, with the place the content stood. A part stored as UTF-16
// comes as its UTF-8 twin, offsets and all.
TEST(BatchesAhead, BatchesJoinToTheContentAndTheRestIsOutside)
{
    const std::string head = "<?xml version=\"1.0\"?>\n<root><head a=\"1\"/><data>";
    const std::string content = rows(20000) + "<row r=\"20001\"><c><v>李四😀</v></c></row>";
    const std::string tail = "</data><tail/></root>";
    for (const bool utf16 : {false, true}) {
        SCOPED_TRACE(utf16 ? "UTF-16" : "UTF-8");
        const std::string part = head + content + tail;
        const Package package = package_holding(utf16 ? testing::utf16_with_bom(part) : part);

        BatchesAhead batches(package, "p.xml", "data", 1);
        std::string joined;
        int count = 0;
        while (auto batch = batches.next()) {
            EXPECT_EQ(batch->offset, head.size() + joined.size());
            EXPECT_TRUE(batch->text.ends_with("</row>"));
            joined += batch->text;
            ++count;
            batches.give_back(std::move(batch->text));
        }
        EXPECT_EQ(joined, content);
        EXPECT_GT(count, 3);
        const OutsideText outside = batches.outside();
        EXPECT_EQ(outside.text, head + tail);
        EXPECT_EQ(outside.content_begin, head.size());
        EXPECT_EQ(outside.content_end, head.size() + content.size());
    }
}

// A container that is empty, or that the part does not hold where it is looked for, gives no
// batch: the whole part is outside.
TEST(BatchesAhead, NoContentGivesNoBatch)
{
    const struct {
        std::string part;
        std::size_t content_at;
    } cases[] = {
        {"<root><data/><tail/></root>", std::string_view("<root><data/>").size()},
        {"<root><data></data><tail/></root>", std::string_view("<root><data>").size()},
        {"<root><other><data/></other></root>", std::string::npos},
    };
    for (const auto& [part, content_at] : cases) {
        const Package package = package_holding(part);
        BatchesAhead batches(package, "p.xml", "data", 1);
        EXPECT_FALSE(batches.next().has_value()) << part;
        const OutsideText outside = batches.outside();
        EXPECT_EQ(outside.text, part);
        EXPECT_EQ(outside.content_begin, content_at) << part;
        EXPECT_EQ(outside.content_end, content_at) << part;
    }
}

// Markup characters inside attribute values (in either quote), comments and CDATA sections
// end no tag and no row, wherever the part's chunks happen to cut them.
TEST(BatchesAhead, MarkupInsideValuesCommentsAndCdataCutsNothing)
{
    std::vector<std::string> rows;
    std::string content;
    for (int row = 1; row <= 20000; ++row) {
        rows.push_back("<row r=\"" + std::to_string(row) + "\" a=\"'/>\" b='x>\"/>'>" +
                       "<!-- </row> > --><c><v><![CDATA[</row><row>]]></v></c><c t=\"s\"/></row>");
        content += rows.back();
    }
    const Package package = package_holding("<root><data>" + content + "</data></root>");

    BatchesAhead batches(package, "p.xml", "data", 1);
    std::size_t next_row = 0;
    int count = 0;
    while (auto batch = batches.next()) {
        // Each batch is a run of whole rows, the next ones in order.
        std::string_view rest = batch->text;
        while (!rest.empty() && next_row < rows.size() && rest.starts_with(rows[next_row])) {
            rest.remove_prefix(rows[next_row++].size());
        }
        EXPECT_TRUE(rest.empty()) << "batch " << count << " is cut inside row " << next_row + 1;
        ++count;
    }
    EXPECT_EQ(next_row, rows.size());
    EXPECT_GT(count, 3);
}

// A breach far into the part comes after the batches before it, and no batch holds text from
// it on: the caller never parses what the check refuses.
TEST(BatchesAhead, AFailureOfTheCheckComesInItsPlace)
{
    const std::string head = "<root><data>";
    const std::string part = head + rows(20000) + "</data></root>";
    std::vector<std::size_t> batch_ends;
    {
        const Package package = package_holding(part);
        BatchesAhead batches(package, "p.xml", "data", 1);
        while (auto batch = batches.next()) {
            batch_ends.push_back(batch->offset + batch->text.size());
        }
    }
    ASSERT_GE(batch_ends.size(), 3u);
    // The second batch's last row, broken without moving a byte: the batches are cut alike.
    std::string broken = part;
    const std::size_t breach = batch_ends[1] - std::string_view("</v></c></row>").size() - 6;
    broken.replace(breach, 6, "&nbsp;");

    const Package package = package_holding(broken);
    BatchesAhead batches(package, "p.xml", "data", 1);
    std::vector<std::size_t> ends;
    try {
        while (auto batch = batches.next()) {
            ends.push_back(batch->offset + batch->text.size());
        }
        ADD_FAILURE() << "no failure";
    } catch (const DamagedPackageError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "t.xlsx: part p.xml: not well-formed XML (the undefined entity "
                  "&nbsp; at offset " +
                      std::to_string(breach) + ")");
    }
    EXPECT_EQ(ends, std::vector<std::size_t>{batch_ends[0]});
}

// A caller that leaves after the first batch, as one that failed does, ends the reading.
TEST(BatchesAhead, EndsWhenTheCallerLeavesEarly)
{
    const Package package = package_holding("<root><data>" + rows(100000) + "</data></root>");
    BatchesAhead batches(package, "p.xml", "data", 1);
    const auto first = batches.next();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->text.starts_with("<row r=\"1\">"));
}

}  // namespace
}  // namespace quorvane::xlsx
