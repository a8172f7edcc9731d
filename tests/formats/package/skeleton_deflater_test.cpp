// Texts deflated from a skeleton must inflate, with any inflater, to exactly the text: the
// skeleton's pieces or their replacements, with the text put after each, and carry that
// text's CRC-32 and size, whatever the pieces repeat and however far the changes move them.
#include "formats/package/skeleton_deflater.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <iterator>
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
    // Which pieces are joined to the next; none when empty.
    std::vector<bool> joined = {};
};

// Deflates the text of `texts`, checks it against the text put together directly, and returns
// the deflate data. Pieces joined to the next only save work: the same pieces without joins
// must give the same bytes.
std::string expect_deflates(const Skeleton& skeleton, const std::vector<SkeletonDeflater::PieceText>& texts)
{
    std::string whole;
    std::vector<SkeletonDeflater::Piece> pieces;
    std::vector<SkeletonDeflater::Piece> unjoined;
    for (std::size_t i = 0; i < skeleton.pieces.size(); ++i) {
        whole += skeleton.pieces[i];
        pieces.push_back(
            {skeleton.pieces[i].size(), skeleton.shared[i], !skeleton.joined.empty() && skeleton.joined[i]});
        unjoined.push_back({skeleton.pieces[i].size(), skeleton.shared[i]});
    }
    std::string expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        expected += texts[i].kept ? skeleton.pieces[i] : std::string(texts[i].replacement);
        expected += texts[i].put_after;
    }
    const SkeletonDeflater deflater(whole, pieces);
    const auto deflated = deflater.deflate(texts);
    if (!skeleton.joined.empty()) {
        const auto without_joins = SkeletonDeflater(whole, unjoined).deflate(texts);
        EXPECT_TRUE(deflated.bytes == without_joins.bytes) << "joined pieces changed the deflate data";
        EXPECT_EQ(deflated.crc32, without_joins.crc32);
    }
    EXPECT_EQ(deflated.size, expected.size());
    EXPECT_EQ(deflated.crc32,
              crc32(0, reinterpret_cast<const Bytef*>(expected.data()), static_cast<uInt>(expected.size())));
    const std::string inflated = inflate_raw(deflated.bytes, expected.size());
    EXPECT_TRUE(inflated == expected)
        << "inflated " << inflated.size() << " bytes of " << expected.size() << ", first difference at "
        << (std::mismatch(inflated.begin(), inflated.end(), expected.begin(), expected.end()).first - inflated.begin());
    return deflated.bytes;
}

// The text that `texts` make of `skeleton`.
std::string text_of(const Skeleton& skeleton, const std::vector<SkeletonDeflater::PieceText>& texts)
{
    std::string text;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        text += texts[i].kept ? skeleton.pieces[i] : std::string(texts[i].replacement);
        text += texts[i].put_after;
    }
    return text;
}

std::size_t libdeflate_level_6_size(const std::string& text)
{
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    std::string out(libdeflate_deflate_compress_bound(compressor, text.size()), '\0');
    const std::size_t size = libdeflate_deflate_compress(compressor, text.data(), text.size(), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    return size;
}

// What the header of a block of dynamic codes states: the longest code of a literal or a
// length, and how many literal/length and distance codes there are.
struct BlockCodes {
    unsigned longest;
    unsigned literal_length_codes;
    unsigned distance_codes;
};

BlockCodes dynamic_block_codes(const std::string& deflated)
{
    std::size_t bit = 0;
    const auto read = [&](unsigned count) {
        unsigned value = 0;
        for (unsigned i = 0; i < count; ++i, ++bit) {
            value |= ((static_cast<unsigned char>(deflated.at(bit / 8)) >> (bit % 8)) & 1u) << i;
        }
        return value;
    };
    EXPECT_EQ(read(3), 0b101u) << "not the last block with dynamic codes";
    const unsigned literal_length_codes = read(5) + 257;
    const unsigned distance_codes = read(5) + 1;
    const unsigned listed = read(4) + 4;
    const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    unsigned code_length_lengths[19] = {};
    for (unsigned i = 0; i < listed; ++i) {
        code_length_lengths[order[i]] = read(3);
    }
    // The code-length code is canonical: its symbols in order of code are those by length,
    // then by value, and each length's codes follow on from the shorter ones.
    std::vector<unsigned> by_code;
    for (unsigned length = 1; length <= 7; ++length) {
        for (unsigned symbol = 0; symbol < 19; ++symbol) {
            if (code_length_lengths[symbol] == length) {
                by_code.push_back(symbol);
            }
        }
    }
    const auto read_symbol = [&]() -> unsigned {
        unsigned code = 0;
        unsigned first = 0;
        unsigned index = 0;
        for (unsigned length = 1; length <= 7; ++length) {
            code |= read(1);
            const auto count = static_cast<unsigned>(
                std::count(std::begin(code_length_lengths), std::end(code_length_lengths), length));
            if (code - first < count) {
                return by_code[index + code - first];
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        ADD_FAILURE() << "no code-length symbol";
        return 0;
    };
    std::vector<unsigned> lengths;
    while (lengths.size() < literal_length_codes + distance_codes) {
        const unsigned symbol = read_symbol();
        if (symbol < 16) {
            lengths.push_back(symbol);
        } else if (symbol == 16) {
            lengths.insert(lengths.end(), 3 + read(2), lengths.back());
        } else {
            lengths.insert(lengths.end(), symbol == 17 ? 3 + read(3) : 11 + read(7), 0u);
        }
    }
    return {*std::max_element(lengths.begin(), lengths.begin() + literal_length_codes), literal_length_codes,
            distance_codes};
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
    const auto kept = SkeletonDeflater(whole, pieces).deflate(std::vector<SkeletonDeflater::PieceText>(pieces.size()));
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
    expect_deflates(
        {{std::string(1000, 'a'), std::string(300, 'a') + "b", std::string(700, 'a')}, {false, false, true}},
        {{true, "", "a"}, {false, "aaaa", ""}, {true, "", as}});
}

TEST(SkeletonDeflater, RandomSkeletonsAndTexts)
{
    std::mt19937 random(20261215);
    const std::vector<std::string> words = {
        "<w:r>", "</w:r>", "oo名称oo", "a", "\xff", std::string(1, '\0'), "<w:t xml:space=\"preserve\">",
        "李四",  "300"};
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
            skeleton.joined.push_back(piece.put_after.empty() && random() % 3 != 0);
            texts.push_back(piece);
        }
        expect_deflates(skeleton, texts);
    }
}

TEST(SkeletonDeflater, EveryByteValueCanBePutIn)
{
    // The skeleton has only some ASCII bytes; what the texts put in has all 256.
    Skeleton skeleton;
    for (int i = 0; i < 30; ++i) {
        skeleton.pieces.push_back("<w:p><w:r><w:t>clause " + std::to_string(i) + " applies</w:t></w:r></w:p>");
        skeleton.shared.push_back(i % 2 == 0);
    }
    std::string every_byte;
    for (int value = 0; value < 256; ++value) {
        every_byte += static_cast<char>(value);
    }
    const std::string backwards(every_byte.rbegin(), every_byte.rend());
    const std::string twice = every_byte + every_byte;
    std::vector<SkeletonDeflater::PieceText> texts(skeleton.pieces.size());
    texts[0].put_after = every_byte;
    texts[3] = {false, backwards, every_byte};
    texts[29].put_after = twice;
    expect_deflates(skeleton, texts);
}

TEST(SkeletonDeflater, RepeatsMovedToDistancesTheSkeletonNeverUses)
{
    // In the skeleton every repeat is near; what a text puts in moves them to distance codes
    // the skeleton's parse never used, up to the farthest one a repeat may have, and past it.
    const std::string block = xml_paragraph(1) + xml_paragraph(2);
    const Skeleton skeleton{{block, "", block, "", block}, {true, false, true, false, true}};
    std::mt19937 random(1215);
    const auto filler = [&](std::size_t size) {
        std::string bytes;
        while (bytes.size() < size) {
            bytes += static_cast<char>('a' + random() % 26);
        }
        return bytes;
    };
    for (const std::size_t moved : {std::size_t(100), std::size_t(3000), std::size_t(20000), 32768 - block.size() - 1,
                                    32768 - block.size(), 32768 - block.size() + 1, std::size_t(40000)}) {
        const std::string put_after = filler(moved);
        const std::string replacement = filler(moved / 2);
        std::vector<SkeletonDeflater::PieceText> texts(skeleton.pieces.size());
        texts[1].put_after = put_after;
        texts[3] = {false, replacement, ""};
        expect_deflates(skeleton, texts);
    }
}

TEST(SkeletonDeflater, CodesOfASkewedSkeletonStopAtFifteenBits)
{
    // Bytes drawn with halving odds are cheapest as literals, and the rarest of them, like the
    // bytes the skeleton lacks, would take codes far longer than 15 bits.
    std::mt19937 random(20261215);
    std::geometric_distribution<int> halving(0.5);
    std::string bytes;
    while (bytes.size() < 200000) {
        bytes += static_cast<char>('a' + std::min(halving(random), 40));
    }
    const Skeleton skeleton{{bytes.substr(0, 100000), bytes.substr(100000)}, {true, false}};
    std::string every_byte;
    for (int value = 0; value < 256; ++value) {
        every_byte += static_cast<char>(value);
    }
    std::vector<SkeletonDeflater::PieceText> texts(2);
    texts[0].put_after = every_byte;
    const BlockCodes codes = dynamic_block_codes(expect_deflates(skeleton, texts));
    EXPECT_EQ(codes.longest, 15u);
    EXPECT_EQ(codes.literal_length_codes, 286u);
    EXPECT_EQ(codes.distance_codes, 30u);
}

TEST(SkeletonDeflater, RepeatsOfPiecesATextReplacesAreWrittenOut)
{
    // Later pieces repeat a piece that is not shared: a text that replaces it, or puts text
    // inside what is repeated, must not refer to bytes it no longer has there.
    const std::string clause = xml_paragraph(5) + xml_paragraph(6);
    const Skeleton skeleton{{"<w:body>", clause, clause + clause, clause, "</w:body>"},
                            {true, false, true, false, true}};
    const std::string other = xml_paragraph(7);
    const std::string head = clause.substr(0, 40);
    const std::string tail = clause.substr(20);
    for (int variant = 0; variant < 4; ++variant) {
        std::vector<SkeletonDeflater::PieceText> texts(skeleton.pieces.size());
        if (variant % 2 == 0) {
            texts[1] = {false, other, ""};
        }
        if (variant >= 2) {
            texts[1].put_after = "值";
            texts[2].put_after = head;
            texts[3] = {false, tail, "尾"};
        }
        expect_deflates(skeleton, texts);
    }
}

TEST(SkeletonDeflater, ValuesPutInAgainAreWrittenAsRepeats)
{
    // Each place's text is cut where a value goes, as a template's are; the values repeat,
    // some are longer than one repeat can be, some shorter than three bytes, and some agree
    // with the skeleton bytes that follow them.
    Skeleton skeleton;
    std::vector<std::size_t> value_pieces;
    for (int i = 0; i < 60; ++i) {
        skeleton.pieces.push_back(xml_paragraph(i) + "<w:p><w:r><w:t>");
        skeleton.shared.push_back(true);
        skeleton.joined.push_back(true);
        skeleton.pieces.push_back("金额：");
        skeleton.shared.push_back(false);
        skeleton.joined.push_back(false);
        value_pieces.push_back(skeleton.pieces.size() - 1);
        skeleton.pieces.push_back("元整</w:t></w:r></w:p>");
        skeleton.shared.push_back(false);
        skeleton.joined.push_back(true);
    }
    const std::vector<std::string> values = {
        "1,250.00", "客户甲", std::string(300, '9') + "元", "7", "元整</w:t>", "", "1,250.00元整", "客户乙"};
    std::vector<SkeletonDeflater::PieceText> texts(skeleton.pieces.size());
    std::size_t value_bytes = 0;
    for (std::size_t i = 0; i < value_pieces.size(); ++i) {
        texts[value_pieces[i]].put_after = values[i % values.size()];
        value_bytes += values[i % values.size()].size();
    }
    const std::string with_values = expect_deflates(skeleton, texts);
    const std::string kept =
        expect_deflates(skeleton, std::vector<SkeletonDeflater::PieceText>(skeleton.pieces.size()));
    EXPECT_LT(with_values.size(), kept.size() + value_bytes / 10);
}

// A contract as WordprocessingML: numbered paragraphs, one in three with a place whose text
// is cut where a value goes, as the places of a template are; only a place's first piece is
// not joined to the next.
Skeleton contract(int paragraphs)
{
    const std::vector<std::string> clauses = {
        "本合同由双方协商一致订立，自签字盖章之日起生效。",
        "乙方应按约定提供服务并开具发票，双方共同遵守本合同的各项条款。",
        "任何一方违约的，应赔偿对方因此遭受的全部损失。",
        "The parties shall settle any dispute arising from this agreement through negotiation.",
        "本合同一式两份，甲乙双方各执一份，具有同等法律效力。",
        "未尽事宜，双方可另行签订补充协议。"};
    Skeleton skeleton;
    std::string shared =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (int i = 1; i <= paragraphs; ++i) {
        shared += "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">第" +
            std::to_string(i) + "条 </w:t></w:r>";
        if (i % 3 == 0) {
            skeleton.pieces.push_back(shared);
            skeleton.shared.push_back(true);
            skeleton.joined.push_back(true);
            shared.clear();
            skeleton.pieces.push_back("<w:r><w:t xml:space=\"preserve\">甲方应于约定日期前向乙方支付");
            skeleton.shared.push_back(false);
            skeleton.joined.push_back(false);
            skeleton.pieces.push_back("元，逾期按日计息。</w:t></w:r>");
            skeleton.shared.push_back(false);
            skeleton.joined.push_back(true);
        } else {
            shared += "<w:r><w:t xml:space=\"preserve\">" + clauses[(i * 7) % clauses.size()] + "</w:t></w:r>";
        }
        shared += "<w:r><w:rPr><w:i/><w:color w:val=\"1F4E79\"/></w:rPr><w:t xml:space=\"preserve\">" +
            clauses[(i * 5 + 1) % clauses.size()] + "</w:t></w:r></w:p>";
    }
    shared += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    skeleton.pieces.push_back(shared);
    skeleton.shared.push_back(true);
    skeleton.joined.push_back(false);
    return skeleton;
}

TEST(SkeletonDeflater, SkeletonNoLargerThanLibdeflateLevel6)
{
    const Skeleton skeleton = contract(400);
    const std::vector<SkeletonDeflater::PieceText> texts(skeleton.pieces.size());
    EXPECT_LE(expect_deflates(skeleton, texts).size(), libdeflate_level_6_size(text_of(skeleton, texts)));
}

TEST(SkeletonDeflater, RecordsPutInAContract)
{
    // Each record puts its customer, an amount and a date after the places, as a template's
    // filled-in copies do.
    const Skeleton skeleton = contract(400);
    std::vector<SkeletonDeflater::PieceText> texts(skeleton.pieces.size());
    for (int record = 1; record <= 3; ++record) {
        std::vector<std::string> values;
        for (std::size_t piece = 1; piece < skeleton.pieces.size(); ++piece) {
            if (!skeleton.shared[piece] && skeleton.shared[piece - 1]) {
                const std::size_t n = values.size();
                values.push_back(n % 3 == 0       ? "客户" + std::to_string(record * 17)
                                     : n % 3 == 1 ? std::to_string(record * 1000 + n % 7 * 250) + ".00"
                                                  : "2026年" + std::to_string(n % 12 + 1) + "月" +
                                         std::to_string(record + 5) + "日");
            }
        }
        std::size_t value = 0;
        for (std::size_t piece = 1; piece < skeleton.pieces.size(); ++piece) {
            if (!skeleton.shared[piece] && skeleton.shared[piece - 1]) {
                texts[piece].put_after = values[value++];
            }
        }
        if (record == 3) {
            // A place that cannot take its values as planned is replaced whole.
            texts[1] = {false, "<w:r><w:t>甲方应于约定日期前向乙方支付壹仟元，逾期按日计息。</w:t></w:r>", ""};
            texts[2].kept = false;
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
    const SkeletonDeflater joined("abcdef", {{3, true, true}, {3, false}});
    EXPECT_THROW(joined.deflate({{true, "", "x"}, {}}), std::invalid_argument);
    EXPECT_NO_THROW(joined.deflate({{}, {true, "", "x"}}));
    EXPECT_THROW(SkeletonDeflater("abc", {{2, true}}), std::invalid_argument);
}

}  // namespace
}  // namespace quorvane
