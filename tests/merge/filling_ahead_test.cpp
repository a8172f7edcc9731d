// The worker fills records ahead of the writer from the template as it read it; the writer
// takes a record only as filled from the template it read itself at that record's turn.
#include "merge/filling_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formats/errors.h"
#include "formats/file_system.h"
#include "support/docx_fixture.h"
#include "support/zip_fixture.h"

namespace quorvane {
namespace {

using testing::paragraph_xml;
using testing::run_xml;
using testing::table_xml;

const std::shared_ptr<const KeySet> kKeys =
    std::make_shared<const KeySet>(std::vector<std::string>{"oo名称oo", "oo金额oo"});

std::vector<std::string> traces_of(const FilledRecord& filled)
{
    std::vector<std::string> lines;
    filled.send_traces([&](const std::string& line) { lines.push_back(line); });
    return lines;
}

ReplaceDictList records(std::size_t count)
{
    ReplaceDictList list;
    for (std::size_t index = 0; index < count; ++index) {
        list.emplace_back(kKeys, std::vector<std::string>{"名" + std::to_string(index), std::to_string(index * 7)});
    }
    return list;
}

std::string template_with(const std::string& label)
{
    return testing::make_docx(paragraph_xml(run_xml(label + "：oo名称oo", "<w:b/>")) +
                              table_xml({{paragraph_xml(run_xml("oo金额oo元")), paragraph_xml(run_xml("无"))}}));
}

class FillingAheadTest : public ::testing::Test {
protected:
    void write_template(const std::string& bytes)
    {
        testing::write_binary_file(folder.path() / testing::utf8_path("模板.docx"), bytes);
    }
    std::string template_path() const { return folder.file("模板.docx"); }

    FillingAhead filling_of(const ReplaceDictList& list, FillWay way = FillWay::Spliced)
    {
        return FillingAhead(template_path(), list, read_template(template_path(), way), [&](const ReplaceDict& record) {
            return folder.file("模板-" + std::string(*record.find("oo名称oo")) + ".docx");
        });
    }

    // What a template cache gives for `record`, filled in turn from `bytes`.
    static FilledRecord in_turn(const std::string& bytes, const ReplaceDict& record, FillWay way)
    {
        const testing::TempDir other;
        testing::write_binary_file(other.path() / testing::utf8_path("模板.docx"), bytes);
        TemplateCache cache(way);
        cache.read(other.file("模板.docx"));
        FilledRecord filled;
        filled.package = cache.fill(record, [&](const std::string& line) { filled.keep_trace(line); }).to_bytes();
        return filled;
    }

    static void expect_same(const FilledRecord& filled, const FilledRecord& expected)
    {
        EXPECT_FALSE(filled.failure);
        EXPECT_EQ(traces_of(filled), traces_of(expected));
        EXPECT_EQ(testing::read_zip(filled.package), testing::read_zip(expected.package));
    }

    testing::TempDir folder;
};

TEST_F(FillingAheadTest, RecordsTakenInOrderAreWhatFillingInTurnGives)
{
    const std::string bytes = template_with("甲");
    write_template(bytes);
    const ReplaceDictList list = records(30);
    for (const FillWay way : {FillWay::Spliced, FillWay::Plain}) {
        FillingAhead filling = filling_of(list, way);
        for (std::size_t index = 0; index < list.size(); ++index) {
            expect_same(filling.take(index, bytes), in_turn(bytes, list[index], way));
        }
    }
}

// However the table's keys come (the records' own, none, other keys, or never), the template
// read while the table is read fills the records as filling them in turn does.
TEST_F(FillingAheadTest, ATemplateReadBeforeTheKeysAreKnownFillsAlike)
{
    const std::string bytes = template_with("甲");
    write_template(bytes);
    const ReplaceDictList list = records(4);
    const auto other_keys = std::make_shared<const KeySet>(std::vector<std::string>{"oo金额oo"});
    for (const ReplaceDict::Keys& told : {kKeys, ReplaceDict::Keys(), ReplaceDict::Keys(other_keys)}) {
        for (const bool broken : {false, true}) {
            std::future<ReplaceDict::Keys> keys;
            {
                std::promise<ReplaceDict::Keys> table;
                keys = table.get_future();
                if (!broken) {
                    table.set_value(told);
                }
            }
            FillingAhead filling(template_path(), list,
                                 read_template(template_path(), FillWay::Spliced, std::move(keys)),
                                 [&](const ReplaceDict&) { return folder.file("模板-名.docx"); });
            for (std::size_t index = 0; index < list.size(); ++index) {
                expect_same(filling.take(index, bytes), in_turn(bytes, list[index], FillWay::Spliced));
            }
        }
    }
}

TEST_F(FillingAheadTest, ATemplateThatCannotBeReadDoesNotWaitForTheKeys)
{
    std::promise<ReplaceDict::Keys> never_told;
    auto read = std::async(std::launch::async,
                           [&] { return read_template(template_path(), FillWay::Spliced, never_told.get_future()); });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_THROW(std::rethrow_exception(read.get().failure), FileNotFoundError);
}

TEST_F(FillingAheadTest, ARecordIsFilledAgainFromTheTemplateTheWriterRead)
{
    const std::string first = template_with("甲");
    const std::string second = template_with("乙");
    write_template(first);
    const ReplaceDictList list = records(12);
    FillingAhead filling = filling_of(list);
    for (std::size_t index = 0; index < 3; ++index) {
        expect_same(filling.take(index, first), in_turn(first, list[index], FillWay::Spliced));
    }
    // Time for the worker to fill records ahead from the first template; the writer then reads
    // the second, and so does the worker from then on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    write_template(second);
    for (std::size_t index = 3; index < list.size(); ++index) {
        expect_same(filling.take(index, second), in_turn(second, list[index], FillWay::Spliced));
    }
}

TEST_F(FillingAheadTest, RecordsGivenBackLeaveTheOthersAsTheyWere)
{
    // Given back while the worker fills ahead, across its restart with the second template,
    // and after it has filled the last record.
    const std::string first = template_with("甲");
    const std::string second = template_with("乙");
    write_template(first);
    const ReplaceDictList list = records(40);
    FillingAhead filling = filling_of(list);
    for (std::size_t index = 0; index < list.size(); ++index) {
        if (index == 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            write_template(second);
        }
        const std::string& bytes = index < 10 ? first : second;
        FilledRecord filled = filling.take(index, bytes);
        expect_same(filled, in_turn(bytes, list[index], FillWay::Spliced));
        filling.give_back(std::move(filled));
        if (index == 30) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

TEST_F(FillingAheadTest, ARecordTheWorkerCouldNotReadIsFilledFromWhatTheWriterRead)
{
    // The template file is never there for the worker; the writer's read is given.
    const std::string bytes = template_with("甲");
    const ReplaceDictList list = records(3);
    FillingAhead filling = filling_of(list);
    for (std::size_t index = 0; index < list.size(); ++index) {
        expect_same(filling.take(index, bytes), in_turn(bytes, list[index], FillWay::Spliced));
    }
}

TEST_F(FillingAheadTest, AFailureIsKeptWithTheTraceLinesBeforeIt)
{
    const std::string broken = testing::make_zip({{"word/document.xml", "<w:document"}});
    write_template(broken);
    const ReplaceDictList list = records(5);
    FillingAhead filling = filling_of(list);
    const FilledRecord filled = filling.take(0, broken);
    ASSERT_TRUE(filled.failure);
    EXPECT_THROW(std::rethrow_exception(filled.failure), DamagedPackageError);
    EXPECT_TRUE(traces_of(filled).empty());
    EXPECT_TRUE(filled.package.empty());
}

TEST_F(FillingAheadTest, EndsAtOnceWithRecordsFilledAndNotTaken)
{
    const std::string bytes = template_with("甲");
    write_template(bytes);
    const ReplaceDictList list = records(2000);
    FillingAhead filling = filling_of(list);
    expect_same(filling.take(0, bytes), in_turn(bytes, list[0], FillWay::Spliced));
    // The destructor stops the worker, which waits with records ahead: the test ends.
}

}  // namespace
}  // namespace quorvane
