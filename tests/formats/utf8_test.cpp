/*
 * Feeds Utf8Stream the same text in several encodings and piece sizes and expects UTF-8 out, then
 * checks append_utf8 on single characters. The sink collects the chunks into one string, so how
 * the output is divided does not matter.
 */
#include "formats/utf8.h"

#include <gtest/gtest.h>

#include "support/utf16.h"

namespace quorvane {
namespace {

// What Utf8Stream passes on when `bytes` come in pieces of `piece` bytes.
std::string streamed(const std::string& bytes, std::size_t piece)
{
    std::string out;
    Utf8Stream stream([&](std::string_view chunk) { out.append(chunk); });
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        stream.feed(std::string_view(bytes).substr(at, piece));
    }
    return out;
}

TEST(Utf8Stream, DecodesUtf16InAnyPiecesAndPassesOtherTextOn)
{
    const std::string text = "<si><t>李四 300 😀</t></si>";
    // Pieces of 1 and 3 bytes cut through UTF-16 units and surrogate pairs, so the stream must
    // carry a half over to the next feed; 1000 takes the text at once.
    for (const std::size_t piece : {1u, 2u, 3u, 7u, 1000u}) {
        EXPECT_EQ(streamed(testing::utf16_with_bom(text, true), piece), text) << piece;
        EXPECT_EQ(streamed(testing::utf16_with_bom(text, false), piece), text) << piece;
        // Without the two bytes of the mark, the encoding has to be told from the text itself.
        EXPECT_EQ(streamed(testing::utf16_with_bom(text, true).substr(2), piece), text) << piece;
        EXPECT_EQ(streamed(testing::utf16_with_bom(text, false).substr(2), piece), text) << piece;
        EXPECT_EQ(streamed(text, piece), text) << piece;
        EXPECT_EQ(streamed("\xEF\xBB\xBF" + text, piece), "\xEF\xBB\xBF" + text) << piece;
    }
}

TEST(Utf8Stream, LoneSurrogatesBecomeTheReplacementCharacter)
{
    // A high surrogate followed by "a", then a lone low surrogate.
    const std::string bytes("\xFF\xFE\x3D\xD8"
                            "a\0"
                            "\x00\xDC",
                            8);
    // Read little-endian, the units are D83D, 0061 and DC00. Neither surrogate has its partner, so
    // each becomes EF BF BD and the "a" between them survives.
    EXPECT_EQ(streamed(bytes, 1),
              "\xEF\xBF\xBD"
              "a"
              "\xEF\xBF\xBD");
}

TEST(AppendUtf8, WritesOneToFourBytes)
{
    std::string text;
    for (const char32_t c : {U'a', U'é', U'李', U'😀'}) {
        append_utf8(text, c);
    }
    EXPECT_EQ(text, "aé李😀");
}

}  // namespace
}  // namespace quorvane
