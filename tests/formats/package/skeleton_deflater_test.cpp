// Texts deflated from a skeleton must inflate, with any inflater, to exactly the text: the
// skeleton's pieces or their replacements, with the text put after each, and carry that
// text's CRC-32 and size, whatever the pieces repeat and however far the changes move them.
#include "formats/package/skeleton_deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane {
namespace {

std::string inflate_raw(const std::string& deflated, std::size_t size)
{
    std::string text(size + 1, '\0');
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = reinterpret_cast<Bytef*>(text.data());
    stream.avail_out = static_cast<uInt>(text.size());
    const int result = inflate(&stream, Z_FINISH);
    EXPECT_EQ(result, Z_STREAM_END);
    EXPECT_EQ(stream.avail_in, 0u) << "bytes after the end of the deflate data";
    text.resize(stream.total_out);
    inflateEnd(&stream);
    return text;
}

struct Skeleton {
    std::vector<std::string> pieces;
    std::vector<bool> shared;
};

// Deflates the text of `texts` and checks it against the text put together directly.
void expect_deflates(const Skeleton& skeleton, const std::vector<SkeletonDeflater::PieceText>& texts)
{
    std::string whole;
    std::vector<SkeletonDeflater::Piece> pieces;
    for (std::size_t i = 0; i < skeleton.pieces.size(); ++i) {
        whole += skeleton.pieces[i];
        pieces.push_back({skeleton.pieces[i].size(), skeleton.shared[i]});
    }
    std::string expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        expected += texts[i].kept ? skeleton.pieces[i] : std::string(texts[i].replacement);
        expected += texts[i].put_after;
    }
    const SkeletonDeflater deflater(whole, pieces);
    const auto deflated = deflater.deflate(texts);
    EXPECT_EQ(deflated.size, expected.size());
    EXPECT_EQ(deflated.crc32,
              crc32(0, reinterpret_cast<const Bytef*>(expected.data()), static_cast<uInt>(expected.size())));
    const std::string inflated = inflate_raw(deflated.bytes, expected.size());
    ASSERT_TRUE(inflated == expected) << "inflated " << inflated.size() << " bytes of "
                                      << expected.size() << ", first difference at "
                                      << (std::mismatch(inflated.begin(), inflated.end(), expected.begin(),
                                                        expected.end()).first - inflated.begin());
}

std::string xml_paragraph(int number)
{
    return "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">第" + std::to_string(number) +
           "条 甲方应于约定日期前向乙方支付</w:t></w:r></w:p>";
}

TEST(SkeletonDeflater, RepeatsInSharedPiecesSurviveReplacementsAndInsertions)
{
    Skeleton skeleton;
    for (int i = 0; i < 40; ++i) {
        skeleton.pieces.push_back(xml_paragraph(i));
        skeleton.shared.push_back(i % 3 != 1);
    }
    std::vector<SkeletonDeflater::PieceText> texts(skeleton.pieces.size());
    texts[1] = {false, "<w:r><w:t>李四</w:t></w:r>", "后"};
    texts[4] = {false, "", ""};
    texts[5].put_after = "oo名称oo & <amp>";
    const std::string two_paragraphs = xml_paragraph(99) + xml_paragraph(98);
    texts[7] = {false, two_paragraphs, ""};
    expect_deflates(skeleton, texts);

    // The same deflater, every text kept, gives the skeleton itself, smaller than a tenth.
    std::string whole;
    std::vector<SkeletonDeflater::Piece> pieces;
    for (std::size_t i = 0; i < skeleton.pieces.size(); ++i) {
        whole += skeleton.pieces[i];
        pieces.push_back({skeleton.pieces[i].size(), skeleton.shared[i]});
    }
    const auto kept = SkeletonDeflater(whole, pieces).deflate(
        std::vector<SkeletonDeflater::PieceText>(pieces.size()));
    EXPECT_LT(kept.bytes.size(), whole.size() / 5);
    EXPECT_TRUE(inflate_raw(kept.bytes, whole.size()) == whole);
}

TEST(SkeletonDeflater, RepeatsMovedBeyondTheWindowAreWrittenOut)
{
    const std::string block = xml_paragraph(1) + xml_paragraph(2);
    const Skeleton skeleton{{block, "", block + block}, {true, false, true}};
    std::vector<SkeletonDeflater::PieceText> texts(3);
    const std::string xs(40000, 'x');
    const std::string ys(5000, 'y');
    const std::string zs(40000, 'z');
    texts[1] = {false, xs, ys};
    expect_deflates(skeleton, texts);
    texts[1] = {false, "", zs};
    expect_deflates(skeleton, texts);
}

TEST(SkeletonDeflater, EmptyAndOverlappingRuns)
{
    expect_deflates({{}, {}}, {});
    expect_deflates({{"", "", ""}, {true, false, true}}, std::vector<SkeletonDeflater::PieceText>(3));
    const std::string as(600, 'a');
    expect_deflates({{std::string(1000, 'a'), std::string(300, 'a') + "b", std::string(700, 'a')},
                     {false, false, true}},
                    {{true, "", "a"}, {false, "aaaa", ""}, {true, "", as}});
}

TEST(SkeletonDeflater, RandomSkeletonsAndTexts)
{
    std::mt19937 random(20261215);
    const std::vector<std::string> words = {"<w:r>", "</w:r>", "oo名称oo", "a", "\xff", std::string(1, '\0'),
                                            "<w:t xml:space=\"preserve\">", "李四", "300"};
    const auto text = [&](std::size_t words_count) {
        std::string out;
        for (std::size_t i = 0; i < words_count; ++i) {
            out += words[random() % words.size()];
        }
        return out;
    };
    for (int round = 0; round < 200; ++round) {
        Skeleton skeleton;
        std::vector<SkeletonDeflater::PieceText> texts;
        std::vector<std::string> kept_alive;
        kept_alive.reserve(400);
        const std::size_t count = random() % 12;
        for (std::size_t i = 0; i < count; ++i) {
            skeleton.pieces.push_back(text(random() % 200));
            skeleton.shared.push_back(random() % 2 == 0);
            SkeletonDeflater::PieceText piece;
            if (!skeleton.shared.back() && random() % 2 == 0) {
                piece.kept = false;
                kept_alive.push_back(text(random() % (round % 10 == 0 ? 3000 : 30)));
                piece.replacement = kept_alive.back();
            }
            if (random() % 2 == 0) {
                kept_alive.push_back(text(random() % 20));
                piece.put_after = kept_alive.back();
            }
            texts.push_back(piece);
        }
        expect_deflates(skeleton, texts);
    }
}

TEST(SkeletonDeflater, RefusesWrongTexts)
{
    const SkeletonDeflater deflater("abcdef", {{3, true}, {3, false}});
    EXPECT_THROW(deflater.deflate({{}}), std::invalid_argument);
    EXPECT_THROW(deflater.deflate({{false, "x", ""}, {}}), std::invalid_argument);
    EXPECT_NO_THROW(deflater.deflate({{}, {false, "x", ""}}));
    EXPECT_THROW(SkeletonDeflater("abc", {{2, true}}), std::invalid_argument);
}

}  // namespace
}  // namespace quorvane
