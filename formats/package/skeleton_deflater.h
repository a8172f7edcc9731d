// Deflates many texts that share one skeleton, as the filled-in copies of one template do:
// each text is the skeleton's pieces in order, some of them replaced, with text put in after
// any of them. The skeleton's matches (repeats of earlier bytes) are found once; a text then
// costs little more than writing out its bits, and the bytes it puts in are written as they
// are. The result is raw deflate data (one block of fixed Huffman codes) that any inflater
// reads, with the text's CRC-32 and size.
//
// Immutable once built: any thread may deflate with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class SkeletonDeflater {
public:
    struct Piece {
        std::size_t size;
        // A shared piece is never replaced, so later pieces may repeat its bytes.
        bool shared;
    };

    // What one text holds in place of one piece of the skeleton.
    struct PieceText {
        // The piece as the skeleton has it, or `replacement`.
        bool kept = true;
        std::string_view replacement;
        // Text that follows the piece (or its replacement).
        std::string_view put_after;
    };

    struct Deflated {
        std::string bytes;
        std::uint32_t crc32 = 0;
        std::uint64_t size = 0;
    };

    // `skeleton` is cut into `pieces`, whose sizes add up to its size.
    // Throws std::invalid_argument when they do not.
    SkeletonDeflater(std::string skeleton, std::vector<Piece> pieces);

    std::size_t piece_count() const { return pieces_.size(); }

    // The text given by `texts`, one per piece, deflated. Throws std::invalid_argument when
    // their number is wrong or a shared piece is replaced.
    Deflated deflate(const std::vector<PieceText>& texts) const;

private:
    // Skeleton bytes [begin, begin + length) of one piece: written as they are when `source`
    // is kNoSource, else a repeat of the bytes from `source`, in piece `source_piece`.
    struct Token {
        std::uint32_t begin;
        std::uint32_t length;
        std::uint32_t source;
        std::uint32_t source_piece;
    };
    static constexpr std::uint32_t kNoSource = 0xFFFFFFFF;

    void find_matches();

    std::string skeleton_;
    std::vector<Piece> pieces_;
    std::vector<std::size_t> piece_begin_;
    // The tokens of piece i are tokens_[first_token_[i], first_token_[i + 1]).
    std::vector<Token> tokens_;
    std::vector<std::size_t> first_token_;
};

}  // namespace quorvane
