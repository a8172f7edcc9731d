// Deflates many texts that share one skeleton, as the filled-in copies of one template do:
// each text is the skeleton's pieces in order, some of them replaced, with text put in after
// any of them. The skeleton is parsed once into literals and repeats of earlier bytes, chosen
// for the fewest bits, and one block of dynamic Huffman codes is fitted to that parse, with a
// code for every byte, length and distance. A text then costs little more than writing out
// its bits: its repeats run on over the pieces it keeps as they are and are cut where it puts
// in or replaces text, and what it puts in is written as literals or as repeats of what it
// put in before. The result is raw deflate data (one block) that any inflater reads, with the
// text's CRC-32 and size.
//
// Immutable once built: any thread may deflate with it.
#pragma once

#include <array>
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
        // A shared piece is never replaced, so a repeat of its bytes never has to be written
        // out.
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
    // Skeleton bytes [begin, begin + length), which may run on over the ends of pieces:
    // written as they are when `source` is kNoSource, else a repeat of the bytes from
    // `source`, in piece `source_piece`. A text writes a repeat as one only as far as it keeps
    // both the bytes and their source as the skeleton has them.
    struct Token {
        std::uint32_t begin;
        std::uint32_t length;
        std::uint32_t source;
        std::uint32_t source_piece;
    };
    static constexpr std::uint32_t kNoSource = 0xFFFFFFFF;

    // A Huffman code as written, bits reversed for a writer that fills bytes from the low bit;
    // for a match length, with the length's extra bits after it.
    struct Code {
        std::uint32_t bits;
        std::uint32_t length;
    };

    class TextWriter;

    void choose_tokens();
    void write_fixed_runs();
    void take_crcs_of_pieces();
    // The CRC-32 of a text whose CRC so far is `crc` once piece `piece` follows as it is.
    std::uint32_t crc_after_piece(std::uint32_t crc, std::size_t piece) const;
    std::size_t piece_of(std::size_t at) const;
    std::size_t piece_end(std::size_t piece) const;
    // Write symbols through `out`, which has put(bits, count).
    template <typename Bits>
    void put_literals(Bits& out, std::string_view bytes) const;
    template <typename Bits>
    void put_match(Bits& out, std::uint32_t length, std::uint32_t distance) const;
    // `code_lengths`: those of the literal/length symbols 0 to 285, then of the distance codes.
    void use_code(const std::vector<std::uint8_t>& code_lengths);

    std::string skeleton_;
    std::vector<Piece> pieces_;
    std::vector<std::size_t> piece_begin_;
    // The tokens in skeleton order; tokens_[first_token_[i]] is the first with bytes of piece i
    // (or after it).
    std::vector<Token> tokens_;
    std::vector<std::size_t> first_token_;
    // A token inside one piece that is written out or repeats bytes of its own piece is
    // written alike by every text that keeps the piece: such fixed tokens are written once,
    // in order, into fixed_bits_, where token i's bits begin at fixed_bit_at_[i] (one entry
    // more marks the end). fixed_run_end_[i] is the first token after the fixed ones of i's
    // piece that follow on from i, or i itself when i is not fixed.
    std::string fixed_bits_;
    std::vector<std::size_t> fixed_bit_at_;
    std::vector<std::size_t> fixed_run_end_;
    // Each piece's CRC-32 is taken once, with a table of what an earlier CRC becomes when the
    // piece follows: a text adds a piece it keeps to its CRC with eight look-ups instead of a
    // pass over the piece's bytes. Piece i's CRC is piece_crcs_[i], its table
    // crc_shifts_[piece_crc_shift_[i]], shared by the pieces of its size.
    std::vector<std::uint32_t> piece_crcs_;
    std::vector<std::uint32_t> piece_crc_shift_;
    std::vector<std::array<std::uint32_t, 128>> crc_shifts_;

    // The block's codes: of each byte and the end of the block (256), of each match length
    // (3 to 258) and of each distance code.
    std::array<Code, 257> literal_codes_{};
    std::array<Code, 259> length_codes_{};
    std::array<Code, 30> distance_codes_{};
    // The block's header, which states those codes: 32 bits a word, `header_bits_` in all.
    std::vector<std::uint32_t> header_;
    std::size_t header_bits_ = 0;
};

}  // namespace quorvane
