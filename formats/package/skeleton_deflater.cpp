#include "formats/package/skeleton_deflater.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

namespace quorvane {
namespace {

constexpr std::size_t kWindow = 32768;
constexpr std::uint32_t kMinMatch = 3;
constexpr std::uint32_t kMaxMatch = 258;
// How many earlier places with the same three bytes are tried for the longest repeat, and the
// length at which a repeat is taken without looking for a longer one.
constexpr int kMaxCandidates = 48;
constexpr std::uint32_t kLongEnough = 128;
constexpr unsigned kHashBits = 15;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// A Huffman code as written: its bits reversed, for a writer that fills bytes from the low bit.
struct Code {
    std::uint32_t bits;
    unsigned length;
};

constexpr std::uint32_t reversed(std::uint32_t code, unsigned length)
{
    std::uint32_t result = 0;
    for (unsigned bit = 0; bit < length; ++bit) {
        result = result << 1 | ((code >> bit) & 1);
    }
    return result;
}

// The fixed literal/length codes of deflate.
constexpr std::array<Code, 288> fixed_codes()
{
    std::array<Code, 288> codes{};
    for (unsigned symbol = 0; symbol < 288; ++symbol) {
        if (symbol < 144) {
            codes[symbol] = {reversed(0x30 + symbol, 8), 8};
        } else if (symbol < 256) {
            codes[symbol] = {reversed(0x190 + symbol - 144, 9), 9};
        } else if (symbol < 280) {
            codes[symbol] = {reversed(symbol - 256, 7), 7};
        } else {
            codes[symbol] = {reversed(0xC0 + symbol - 280, 8), 8};
        }
    }
    return codes;
}

constexpr std::array<Code, 288> kFixedCodes = fixed_codes();

constexpr std::array<std::uint32_t, 30> reversed_distance_codes()
{
    std::array<std::uint32_t, 30> codes{};
    for (unsigned code = 0; code < 30; ++code) {
        codes[code] = reversed(code, 5);
    }
    return codes;
}

constexpr std::array<std::uint32_t, 30> kReversedDistanceCodes = reversed_distance_codes();

unsigned floor_log2(std::uint32_t value)
{
    return static_cast<unsigned>(std::bit_width(value)) - 1;
}

// Writes bits, lowest first, through a small buffer into a string.
class BitWriter {
public:
    BitWriter(std::string& out, std::size_t expected_bytes) : out_(out) { out_.reserve(expected_bytes); }

    // `count` bits, at most 32.
    void put(std::uint32_t bits, unsigned count)
    {
        pending_ |= static_cast<std::uint64_t>(bits) << pending_count_;
        pending_count_ += count;
        if (pending_count_ >= 32) {
            if (buffered_ + 4 > sizeof buffer_) {
                out_.append(buffer_, buffered_);
                buffered_ = 0;
            }
            for (int byte = 0; byte < 4; ++byte) {
                buffer_[buffered_++] = static_cast<char>(pending_ >> (8 * byte));
            }
            pending_ >>= 32;
            pending_count_ -= 32;
        }
    }

    void literals(std::string_view text)
    {
        for (const char c : text) {
            const Code& code = kFixedCodes[static_cast<unsigned char>(c)];
            put(code.bits, code.length);
        }
    }

    void match(std::uint32_t length, std::uint32_t distance)
    {
        unsigned symbol = 285;
        unsigned extra_count = 0;
        std::uint32_t extra = 0;
        if (length < kMaxMatch) {
            const std::uint32_t value = length - kMinMatch;
            if (value < 8) {
                symbol = 257 + value;
            } else {
                const unsigned log = floor_log2(value);
                symbol = 257 + 4 * (log - 1) + ((value >> (log - 2)) & 3);
                extra_count = log - 2;
                extra = value & ((1u << extra_count) - 1);
            }
        }
        const Code& code = kFixedCodes[symbol];
        put(code.bits | extra << code.length, code.length + extra_count);

        const std::uint32_t value = distance - 1;
        unsigned distance_code = value;
        extra_count = 0;
        extra = 0;
        if (value >= 4) {
            const unsigned log = floor_log2(value);
            distance_code = 2 * log + ((value >> (log - 1)) & 1);
            extra_count = log - 1;
            extra = value & ((1u << extra_count) - 1);
        }
        put(kReversedDistanceCodes[distance_code] | extra << 5, 5 + extra_count);
    }

    void finish()
    {
        out_.append(buffer_, buffered_);
        for (; pending_count_ > 0; pending_count_ = pending_count_ > 8 ? pending_count_ - 8 : 0) {
            out_ += static_cast<char>(pending_);
            pending_ >>= 8;
        }
    }

private:
    std::string& out_;
    char buffer_[4096];
    std::size_t buffered_ = 0;
    std::uint64_t pending_ = 0;
    unsigned pending_count_ = 0;
};

std::uint32_t hash_at(const std::string& text, std::size_t at)
{
    const std::uint32_t bytes = static_cast<unsigned char>(text[at]) |
                                static_cast<unsigned char>(text[at + 1]) << 8 |
                                static_cast<unsigned char>(text[at + 2]) << 16;
    return (bytes * 2654435761u) >> (32 - kHashBits);
}

// libdeflate takes a null buffer as a request for the first value, so empty text is skipped.
std::uint32_t crc32_of(std::uint32_t crc, std::string_view text)
{
    return text.empty() ? crc : libdeflate_crc32(crc, text.data(), text.size());
}

}  // namespace

SkeletonDeflater::SkeletonDeflater(std::string skeleton, std::vector<Piece> pieces)
    : skeleton_(std::move(skeleton)), pieces_(std::move(pieces))
{
    std::size_t total = 0;
    for (const Piece& piece : pieces_) {
        piece_begin_.push_back(total);
        total += piece.size;
    }
    if (total != skeleton_.size() || total >= kNone) {
        throw std::invalid_argument("the pieces do not make up the skeleton");
    }
    find_matches();
}

void SkeletonDeflater::find_matches()
{
    std::vector<std::uint32_t> head(std::size_t(1) << kHashBits, kNone);
    std::vector<std::uint32_t> previous(kWindow, kNone);
    const auto remember = [&](std::size_t at) {
        if (at + kMinMatch <= skeleton_.size()) {
            const std::uint32_t hash = hash_at(skeleton_, at);
            previous[at % kWindow] = head[hash];
            head[hash] = static_cast<std::uint32_t>(at);
        }
    };
    const auto piece_of = [&](std::size_t at) {
        return static_cast<std::size_t>(
            std::upper_bound(piece_begin_.begin(), piece_begin_.end(), at) - piece_begin_.begin() - 1);
    };

    for (std::size_t piece = 0; piece < pieces_.size(); ++piece) {
        first_token_.push_back(tokens_.size());
        const std::size_t begin = piece_begin_[piece];
        const std::size_t end = begin + pieces_[piece].size;
        std::size_t literals_from = begin;
        const auto end_literals = [&](std::size_t at) {
            if (at > literals_from) {
                tokens_.push_back({static_cast<std::uint32_t>(literals_from),
                                   static_cast<std::uint32_t>(at - literals_from), kNone, kNone});
            }
        };
        std::size_t at = begin;
        while (at < end) {
            std::uint32_t best_length = 0;
            std::size_t best_source = 0;
            std::size_t best_piece = 0;
            if (end - at >= kMinMatch) {
                int tried = 0;
                for (std::uint32_t candidate = head[hash_at(skeleton_, at)];
                     candidate != kNone && at - candidate <= kWindow && tried < kMaxCandidates;
                     candidate = previous[candidate % kWindow], ++tried) {
                    // A repeat is taken from this piece or from a shared one, never across the
                    // end of its piece: what follows it may differ from text to text.
                    const std::size_t source_piece = candidate >= begin ? piece : piece_of(candidate);
                    if (source_piece != piece && !pieces_[source_piece].shared) {
                        continue;
                    }
                    const std::size_t source_end =
                        source_piece == piece ? end : piece_begin_[source_piece] + pieces_[source_piece].size;
                    const std::size_t limit =
                        std::min<std::size_t>({kMaxMatch, end - at, source_end - candidate});
                    std::uint32_t length = 0;
                    while (length < limit && skeleton_[candidate + length] == skeleton_[at + length]) {
                        ++length;
                    }
                    if (length > best_length) {
                        best_length = length;
                        best_source = candidate;
                        best_piece = source_piece;
                        if (length == limit || length >= kLongEnough) {
                            break;
                        }
                    }
                }
            }
            if (best_length >= kMinMatch) {
                end_literals(at);
                tokens_.push_back({static_cast<std::uint32_t>(at), best_length,
                                   static_cast<std::uint32_t>(best_source),
                                   static_cast<std::uint32_t>(best_piece)});
                for (std::size_t covered = at; covered < at + best_length; ++covered) {
                    remember(covered);
                }
                at += best_length;
                literals_from = at;
            } else {
                remember(at);
                ++at;
            }
        }
        end_literals(end);
    }
    first_token_.push_back(tokens_.size());
}

SkeletonDeflater::Deflated SkeletonDeflater::deflate(const std::vector<PieceText>& texts) const
{
    if (texts.size() != pieces_.size()) {
        throw std::invalid_argument("one text is needed for each piece of the skeleton");
    }
    // Where each piece begins in the text.
    std::vector<std::size_t> text_begin(pieces_.size());
    std::size_t size = 0;
    for (std::size_t piece = 0; piece < pieces_.size(); ++piece) {
        if (!texts[piece].kept && pieces_[piece].shared) {
            throw std::invalid_argument("a shared piece of the skeleton cannot be replaced");
        }
        text_begin[piece] = size;
        size += texts[piece].kept ? pieces_[piece].size : texts[piece].replacement.size();
        size += texts[piece].put_after.size();
    }

    Deflated deflated;
    deflated.size = size;
    BitWriter writer(deflated.bytes, skeleton_.size() / 8 + (size - std::min(size, skeleton_.size())) + 64);
    writer.put(0b011, 3);  // the last block, fixed codes
    std::uint32_t crc = 0;
    const std::string_view skeleton(skeleton_);
    for (std::size_t piece = 0; piece < pieces_.size(); ++piece) {
        const PieceText& text = texts[piece];
        if (text.kept) {
            for (std::size_t token = first_token_[piece]; token < first_token_[piece + 1]; ++token) {
                const Token& t = tokens_[token];
                const std::string_view bytes = skeleton.substr(t.begin, t.length);
                if (t.source == kNone) {
                    writer.literals(bytes);
                    continue;
                }
                const std::size_t to = text_begin[piece] + (t.begin - piece_begin_[piece]);
                const std::size_t from = text_begin[t.source_piece] + (t.source - piece_begin_[t.source_piece]);
                if (to - from <= kWindow) {
                    writer.match(t.length, static_cast<std::uint32_t>(to - from));
                } else {
                    writer.literals(bytes);
                }
            }
            crc = crc32_of(crc, skeleton.substr(piece_begin_[piece], pieces_[piece].size));
        } else {
            writer.literals(text.replacement);
            crc = crc32_of(crc, text.replacement);
        }
        writer.literals(text.put_after);
        crc = crc32_of(crc, text.put_after);
    }
    writer.put(0, 7);  // end of block
    writer.finish();
    deflated.crc32 = crc;
    return deflated;
}

}  // namespace quorvane
