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
        // No text is ever put after a piece joined to the next: a text that keeps both has
        // their bytes meet as the skeleton does, and the repeats over the seam are written
        // once per skeleton rather than once per text.
        bool joined_to_next = false;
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
    // their number is wrong, a shared piece is replaced or text is put after a piece joined
    // to the next.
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

    // The CRC-32 of some bytes of the skeleton, and the index in crc_shifts_ of the table of
    // what an earlier CRC becomes when they follow it.
    struct BytesCrc {
        std::uint32_t crc;
        std::uint32_t shift;
    };

    // Pieces joined to the next, and the piece they end with.
    struct Join {
        std::size_t first_piece;
        std::size_t last_piece;
    };

    void find_joins();
    void choose_tokens();
    void write_fixed_runs();
    void take_crcs();
    // The CRC-32 of a text whose CRC so far is `crc` once `bytes` follow.
    std::uint32_t crc_after(std::uint32_t crc, const BytesCrc& bytes) const;
    std::size_t piece_of(std::size_t at) const;
    std::size_t piece_end(std::size_t piece) const;
    // Write symbols through `out`, which has put(bits, count).
    template <typename Bits> void put_literal(Bits& out, char byte) const;
    template <typename Bits> void put_literals(Bits& out, std::string_view bytes) const;
    template <typename Bits> void put_match(Bits& out, std::uint32_t length, std::uint32_t distance) const;
    // `code_lengths`: those of the literal/length symbols 0 to 285, then of the distance codes.
    void use_code(const std::vector<std::uint8_t>& code_lengths);

    std::string skeleton_;
    std::vector<Piece> pieces_;
    std::vector<std::size_t> piece_begin_;
    // Piece i is one of joins_[join_of_[i]]; a piece not joined to either neighbour makes a
    // join by itself. A text keeps a join whole when it keeps every piece of it.
    std::vector<Join> joins_;
    std::vector<std::size_t> join_of_;
    // The tokens in skeleton order; tokens_[first_token_[i]] is the first with bytes of piece i
    // (or after it).
    std::vector<Token> tokens_;
    std::vector<std::size_t> first_token_;
    // A token inside one join that is written out or repeats bytes of its own join is written
    // alike by every text that keeps the join whole: such fixed tokens are written once, in
    // order, into fixed_bits_, where token i's bits begin at fixed_bit_at_[i] (one entry more
    // marks the end). fixed_run_end_[i] is the first token after the fixed ones of i's join
    // that follow on from i, or i itself when i is not fixed.
    std::string fixed_bits_;
    std::vector<std::size_t> fixed_bit_at_;
    std::vector<std::size_t> fixed_run_end_;
    // The CRC-32 of each piece and of each join is taken once: a text adds a piece or a whole
    // join that it keeps to its CRC with eight look-ups instead of a pass over the bytes. The
    // tables are shared by all bytes of one length, so there are fewer of them than the
    // square root of four times the skeleton's size.
    std::vector<BytesCrc> piece_crcs_;
    std::vector<BytesCrc> join_crcs_;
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
