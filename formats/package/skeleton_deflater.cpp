#include "formats/package/skeleton_deflater.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quorvane {
namespace {

constexpr std::size_t kWindow = 32768;
constexpr std::uint32_t kMinMatch = 3;
constexpr std::uint32_t kMaxMatch = 258;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// The symbols of a block: bytes, its end and match lengths (257 to 285) in one alphabet,
// distance codes in another; the header states the lengths of both codes with a third.
constexpr unsigned kEndOfBlock = 256;
constexpr unsigned kLiteralLengthSymbols = 286;
constexpr unsigned kDistanceSymbols = 30;
constexpr unsigned kCodeLengthSymbols = 19;
constexpr unsigned kMaxCodeLength = 15;
constexpr unsigned kMaxCodeLengthCodeLength = 7;

// The tree of earlier places is searched this deep for longer repeats, and a repeat of
// kNiceLength ends the search. The places that a repeat of kSkipLength covers are not
// searched at all: a parse seldom starts a repeat inside one that long.
constexpr int kSearchDepth = 24;
constexpr std::uint32_t kNiceLength = 128;
constexpr std::uint32_t kSkipLength = 64;
constexpr unsigned kHashBits = 16;
// The tree keeps two windows of places, so that a place still within reach never shares its
// slot with the place being entered.
constexpr std::uint32_t kTreeSlots = 2 * kWindow;

// How many of the earlier places of bytes put in that begin alike are tried for a repeat,
// besides the places where the same value was put in.
constexpr int kCandidates = 8;

// How often the skeleton is parsed: first with the costs of the fixed codes, then each time
// with the code fitted to the parse before.
constexpr int kParseRounds = 2;
// The weight of each symbol of the skeleton's own parse, against 1 for every symbol: so that
// any byte a text puts in, and any distance its changes make, has a code.
constexpr std::uint64_t kSkeletonWeight = 2;

unsigned floor_log2(std::uint32_t value)
{
    return static_cast<unsigned>(std::bit_width(value)) - 1;
}

constexpr std::uint32_t reversed(std::uint32_t code, unsigned length)
{
    std::uint32_t result = 0;
    for (unsigned bit = 0; bit < length; ++bit) {
        result = result << 1 | ((code >> bit) & 1);
    }
    return result;
}

// A symbol with the extra bits that follow it.
struct Symbol {
    unsigned symbol;
    unsigned extra_count;
    std::uint32_t extra;
};

Symbol length_symbol(std::uint32_t length)
{
    if (length == kMaxMatch) {
        return {285, 0, 0};
    }
    const std::uint32_t value = length - kMinMatch;
    if (value < 8) {
        return {257 + value, 0, 0};
    }
    const unsigned log = floor_log2(value);
    const unsigned extra_count = log - 2;
    return {257 + 4 * (log - 1) + ((value >> extra_count) & 3), extra_count, value & ((1u << extra_count) - 1)};
}

// The least distance, less one, that a distance code stands for.
constexpr std::uint32_t distance_base(unsigned code)
{
    return code < 4 ? code : (2u | (code & 1)) << (code / 2 - 1);
}

// The distance code of each distance less one below 256, then of each 128 from there on.
constexpr std::array<std::uint8_t, 512> distance_code_table()
{
    std::array<std::uint8_t, 512> codes{};
    for (std::uint32_t slot = 0; slot < codes.size(); ++slot) {
        const std::uint32_t value = slot < 256 ? slot : (slot - 256) << 7;
        unsigned code = 0;
        while (code + 1 < kDistanceSymbols && distance_base(code + 1) <= value) {
            ++code;
        }
        codes[slot] = static_cast<std::uint8_t>(code);
    }
    return codes;
}

constexpr std::array<std::uint8_t, 512> kDistanceCodes = distance_code_table();

inline Symbol distance_symbol(std::uint32_t distance)
{
    const std::uint32_t value = distance - 1;
    const unsigned code = kDistanceCodes[value < 256 ? value : 256 + (value >> 7)];
    const unsigned extra_count = code < 4 ? 0 : code / 2 - 1;
    return {code, extra_count, value - distance_base(code)};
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
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(buffer_ + buffered_, &pending_, 4);
                buffered_ += 4;
            } else {
                for (int byte = 0; byte < 4; ++byte) {
                    buffer_[buffered_++] = static_cast<char>(pending_ >> (8 * byte));
                }
            }
            pending_ >>= 32;
            pending_count_ -= 32;
        }
    }

    // Bits [begin, end) of `written`, which a BitWriter wrote and which holds eight bytes more
    // after them.
    void put_written(std::string_view written, std::size_t begin, std::size_t end)
    {
        for (; end - begin >= 32; begin += 32) {
            put(bits_at(written, begin), 32);
        }
        if (end > begin) {
            const auto count = static_cast<unsigned>(end - begin);
            put(bits_at(written, begin) & ((1u << count) - 1), count);
        }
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
    // The 32 bits of `written` from bit `at` on.
    static std::uint32_t bits_at(std::string_view written, std::size_t at)
    {
        std::uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, written.data() + at / 8, 8);
        } else {
            for (std::size_t byte = 0; byte < 5; ++byte) {
                word |= static_cast<std::uint64_t>(static_cast<unsigned char>(written[at / 8 + byte])) << (8 * byte);
            }
        }
        return static_cast<std::uint32_t>(word >> (at % 8));
    }

    std::string& out_;
    char buffer_[4096];
    std::size_t buffered_ = 0;
    std::uint64_t pending_ = 0;
    unsigned pending_count_ = 0;
};

// Bits kept to be written again, lowest first, 32 to a word.
struct BitSequence {
    std::vector<std::uint32_t> words;
    std::size_t count = 0;

    void append(std::uint32_t bits, unsigned bit_count)
    {
        for (unsigned bit = 0; bit < bit_count; ++bit, ++count) {
            if (count % 32 == 0) {
                words.push_back(0);
            }
            words.back() |= ((bits >> bit) & 1) << (count % 32);
        }
    }
};

// The lengths of a prefix code, none longer than `limit`, that writes symbols of the given
// weights in the fewest bits (package-merge). A symbol of weight 0 gets no code; at least two
// must weigh something, and no more than 2^limit.
std::vector<std::uint8_t> limited_code_lengths(const std::vector<std::uint64_t>& weights, unsigned limit)
{
    std::vector<std::uint32_t> lightest_first;
    for (std::uint32_t symbol = 0; symbol < weights.size(); ++symbol) {
        if (weights[symbol] > 0) {
            lightest_first.push_back(symbol);
        }
    }
    std::stable_sort(lightest_first.begin(), lightest_first.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return weights[a] < weights[b]; });

    // Row r holds the coins worth 2^(r - limit): the symbols, and packages of two coins of the
    // row below, lightest first.
    struct Coin {
        std::uint64_t weight;
        bool package;
    };
    const auto lighter = [](const Coin& a, const Coin& b) { return a.weight < b.weight; };
    std::vector<std::vector<Coin>> rows(limit);
    for (const std::uint32_t symbol : lightest_first) {
        rows[0].push_back({weights[symbol], false});
    }
    for (unsigned row = 1; row < limit; ++row) {
        std::vector<Coin> packages;
        for (std::size_t coin = 0; coin + 1 < rows[row - 1].size(); coin += 2) {
            packages.push_back({rows[row - 1][coin].weight + rows[row - 1][coin + 1].weight, true});
        }
        std::merge(rows[0].begin(), rows[0].end(), packages.begin(), packages.end(), std::back_inserter(rows[row]),
                   lighter);
    }

    // The lightest 2n - 2 coins of the top row pay for the code: each symbol's length is the
    // number of rows in which it is paid out, alone or in a package.
    std::vector<std::uint8_t> lengths(weights.size(), 0);
    std::size_t spent = 2 * lightest_first.size() - 2;
    for (unsigned row = limit; row-- > 0;) {
        std::size_t symbols = 0;
        std::size_t packages = 0;
        for (std::size_t coin = 0; coin < spent; ++coin) {
            if (rows[row][coin].package) {
                ++packages;
            } else {
                ++lengths[lightest_first[symbols++]];
            }
        }
        spent = 2 * packages;
    }
    return lengths;
}

// The canonical code of each symbol with those lengths, reversed as written.
std::vector<std::uint32_t> canonical_codes(const std::vector<std::uint8_t>& lengths)
{
    std::array<std::uint32_t, kMaxCodeLength + 1> with_length{};
    for (const std::uint8_t length : lengths) {
        ++with_length[length];
    }
    with_length[0] = 0;
    std::array<std::uint32_t, kMaxCodeLength + 1> next{};
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        next[length] = (next[length - 1] + with_length[length - 1]) << 1;
    }
    std::vector<std::uint32_t> codes(lengths.size(), 0);
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] > 0) {
            codes[symbol] = reversed(next[lengths[symbol]]++, lengths[symbol]);
        }
    }
    return codes;
}

// One symbol of the code-length alphabet: a length, or a run of them.
struct CodeLengthSymbol {
    unsigned symbol;
    std::uint32_t extra;
    unsigned extra_count;
};

// `lengths` as the header lists them: each length, followed by copies of it (16) where it
// repeats. Every symbol of the block has a code, so there are no runs of zeros (17, 18).
std::vector<CodeLengthSymbol> run_length_coded(const std::vector<std::uint8_t>& lengths)
{
    std::vector<CodeLengthSymbol> symbols;
    for (std::size_t at = 0; at < lengths.size();) {
        const std::uint8_t length = lengths[at];
        std::size_t copies = 0;
        while (at + 1 + copies < lengths.size() && lengths[at + 1 + copies] == length) {
            ++copies;
        }
        at += 1 + copies;
        symbols.push_back({length, 0, 0});
        for (; copies >= 3; copies -= std::min<std::size_t>(copies, 6)) {
            symbols.push_back({16, static_cast<std::uint32_t>(std::min<std::size_t>(copies, 6) - 3), 2});
        }
        for (; copies > 0; --copies) {
            symbols.push_back({length, 0, 0});
        }
    }
    return symbols;
}

// The header of the last block of a stream, with dynamic codes of `code_lengths` (literal and
// length symbols, then distance codes).
BitSequence block_header(const std::vector<std::uint8_t>& code_lengths)
{
    constexpr std::array<unsigned, kCodeLengthSymbols> kListed = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};
    const std::vector<CodeLengthSymbol> symbols = run_length_coded(code_lengths);
    std::vector<std::uint64_t> counts(kCodeLengthSymbols, 0);
    for (const CodeLengthSymbol& symbol : symbols) {
        ++counts[symbol.symbol];
    }
    const std::vector<std::uint8_t> lengths = limited_code_lengths(counts, kMaxCodeLengthCodeLength);
    const std::vector<std::uint32_t> codes = canonical_codes(lengths);
    unsigned listed = kCodeLengthSymbols;
    while (listed > 4 && lengths[kListed[listed - 1]] == 0) {
        --listed;
    }

    BitSequence header;
    header.append(1, 1);  // the last block
    header.append(2, 2);  // dynamic codes
    header.append(kLiteralLengthSymbols - 257, 5);
    header.append(kDistanceSymbols - 1, 5);
    header.append(listed - 4, 4);
    for (unsigned i = 0; i < listed; ++i) {
        header.append(lengths[kListed[i]], 3);
    }
    for (const CodeLengthSymbol& symbol : symbols) {
        header.append(codes[symbol.symbol], lengths[symbol.symbol]);
        header.append(symbol.extra, symbol.extra_count);
    }
    return header;
}

// The code lengths of the fixed codes, as a first guess of what symbols cost.
std::vector<std::uint8_t> fixed_code_lengths()
{
    std::vector<std::uint8_t> lengths(kLiteralLengthSymbols + kDistanceSymbols, 5);
    for (unsigned symbol = 0; symbol < kLiteralLengthSymbols; ++symbol) {
        lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
    }
    return lengths;
}

// What a literal, a match length and a distance cost in bits under one code, extra bits
// included.
struct BitCosts {
    std::array<std::uint32_t, 256> literal;
    std::uint32_t end_of_block;
    std::array<std::uint32_t, kMaxMatch + 1> length;
    std::array<std::uint32_t, kDistanceSymbols> distance_code;

    explicit BitCosts(const std::vector<std::uint8_t>& code_lengths)
    {
        std::copy_n(code_lengths.begin(), 256, literal.begin());
        end_of_block = code_lengths[kEndOfBlock];
        for (std::uint32_t match = kMinMatch; match <= kMaxMatch; ++match) {
            const Symbol symbol = length_symbol(match);
            length[match] = code_lengths[symbol.symbol] + symbol.extra_count;
        }
        for (unsigned code = 0; code < kDistanceSymbols; ++code) {
            distance_code[code] = code_lengths[kLiteralLengthSymbols + code] + (code < 4 ? 0 : code / 2 - 1);
        }
    }

    std::uint32_t distance(std::uint32_t distance) const { return distance_code[distance_symbol(distance).symbol]; }
};

// A repeat that may stand at a place of the skeleton: `length` bytes from `source`.
struct Repeat {
    std::uint32_t length;
    std::uint32_t source;
};

// The repeats that may stand at each place of the skeleton, each longer than the one before
// it and so from further back: for each length, the nearest source found.
struct Repeats {
    std::vector<Repeat> all;
    // Those of place p are all[first[p], first[p + 1]).
    std::vector<std::uint32_t> first;
};

std::uint32_t extended_match(const char* a, const char* b, std::uint32_t length, std::uint32_t limit)
{
#ifdef __SSE2__
    // Repeats in markup run long: 16 bytes at a compare where every x86-64 processor can.
    for (; length + 16 <= limit; length += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + length));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + length));
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        if (same != 0xFFFF) {
            return length + static_cast<std::uint32_t>(std::countr_one(same));
        }
    }
#endif
    for (; length + 8 <= limit; length += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) {
            const int same_bits =
                std::endian::native == std::endian::little ? std::countr_zero(x ^ y) : std::countl_zero(x ^ y);
            return length + static_cast<std::uint32_t>(same_bits) / 8;
        }
    }
    while (length < limit && a[length] == b[length]) {
        ++length;
    }
    return length;
}

// The earlier places of a text in binary trees, one per hash of three bytes, ordered by the
// bytes that follow each place, the latest place at the root: a search for the longest repeat
// at a place walks down from the latest place to earlier ones and so meets, with each longer
// repeat, the nearest source of that length, and makes the place the new root on the way.
class RepeatTree {
public:
    explicit RepeatTree(std::string_view text)
        : text_(text), roots_(std::size_t(1) << kHashBits, kNone), children_(2 * kTreeSlots, kNone)
    {
    }

    // Enters place `at`, telling `meet` each earlier place whose bytes match those at `at`
    // (the length of the match, the place); the lengths grow from one to the next.
    template <typename Meet> void enter(std::uint32_t at, Meet&& meet)
    {
        const std::uint32_t limit = static_cast<std::uint32_t>(std::min<std::size_t>(kMaxMatch, text_.size() - at));
        if (limit < kMinMatch) {
            return;
        }
        const std::uint32_t nice = std::min(kNiceLength, limit);
        std::uint32_t& root = roots_[hash_at(at)];
        std::uint32_t place = root;
        root = at;
        // Where the next place found to sort before (after) `at` is hung.
        std::uint32_t* before = &children_[2 * (at % kTreeSlots)];
        std::uint32_t* after = before + 1;
        std::uint32_t before_length = 0;
        std::uint32_t after_length = 0;
        std::uint32_t length = 0;
        for (int depth = 0; place != kNone && at - place <= kWindow && depth < kSearchDepth; ++depth) {
            const char* earlier = text_.data() + place;
            const char* here = text_.data() + at;
            if (earlier[length] == here[length]) {
                length = extended_match(earlier, here, length + 1, limit);
                meet(length, place);
                if (length >= nice) {
                    // `at` takes the place's own place in the tree.
                    *before = children_[2 * (place % kTreeSlots)];
                    *after = children_[2 * (place % kTreeSlots) + 1];
                    return;
                }
            }
            std::uint32_t* next;
            if (static_cast<unsigned char>(earlier[length]) < static_cast<unsigned char>(here[length])) {
                *before = place;
                before = &children_[2 * (place % kTreeSlots) + 1];
                next = before;
                before_length = length;
                length = std::min(length, after_length);
            } else {
                *after = place;
                after = &children_[2 * (place % kTreeSlots)];
                next = after;
                after_length = length;
                length = std::min(length, before_length);
            }
            place = *next;
        }
        *before = kNone;
        *after = kNone;
    }

private:
    std::uint32_t hash_at(std::uint32_t at) const
    {
        const std::uint32_t bytes = static_cast<unsigned char>(text_[at]) |
            static_cast<unsigned char>(text_[at + 1]) << 8 | static_cast<unsigned char>(text_[at + 2]) << 16;
        return (bytes * 2654435761u) >> (32 - kHashBits);
    }

    std::string_view text_;
    std::vector<std::uint32_t> roots_;
    // Place p's children, sorting before and after it: children_[2 * (p % kTreeSlots)] and the
    // one after that.
    std::vector<std::uint32_t> children_;
};

Repeats find_repeats(std::string_view skeleton)
{
    Repeats repeats;
    repeats.first.reserve(skeleton.size() + 1);
    RepeatTree tree(skeleton);
    const auto ignore = [](std::uint32_t, std::uint32_t) {};
    for (std::uint32_t at = 0; at < skeleton.size();) {
        repeats.first.push_back(static_cast<std::uint32_t>(repeats.all.size()));
        std::uint32_t longest = kMinMatch - 1;
        tree.enter(at, [&](std::uint32_t length, std::uint32_t source) {
            if (length > longest) {
                longest = length;
                repeats.all.push_back({length, source});
            }
        });
        ++at;
        if (longest >= kSkipLength) {
            for (const std::uint32_t covered_end = at - 1 + longest; at < covered_end; ++at) {
                repeats.first.push_back(static_cast<std::uint32_t>(repeats.all.size()));
                tree.enter(at, ignore);
            }
        }
    }
    repeats.first.push_back(static_cast<std::uint32_t>(repeats.all.size()));
    return repeats;
}

// One step of a parse: a literal (kNone as source) or a repeat.
struct Step {
    std::uint32_t length;
    std::uint32_t source;
};

// The steps, in order, that write the skeleton in the fewest bits under `costs`: the cheapest
// path over its places, each reached by a literal or a repeat from an earlier one.
std::vector<Step> cheapest_steps(std::string_view skeleton, const Repeats& repeats, const BitCosts& costs)
{
    // For each place, the fewest bits that reach it and the last step on that way.
    std::vector<std::uint32_t> bits(skeleton.size() + 1, std::numeric_limits<std::uint32_t>::max());
    std::vector<Step> last_step(skeleton.size() + 1);
    bits[0] = 0;
    for (std::size_t at = 0; at < skeleton.size(); ++at) {
        const std::uint32_t here = bits[at];
        const auto reach = [&](std::size_t to, std::uint32_t cost, Step step) {
            if (here + cost < bits[to]) {
                bits[to] = here + cost;
                last_step[to] = step;
            }
        };
        reach(at + 1, costs.literal[static_cast<unsigned char>(skeleton[at])], {1, kNone});
        std::uint32_t length = kMinMatch;
        for (std::uint32_t i = repeats.first[at]; i < repeats.first[at + 1]; ++i) {
            const Repeat& repeat = repeats.all[i];
            const std::uint32_t distance = costs.distance(static_cast<std::uint32_t>(at - repeat.source));
            for (; length <= repeat.length; ++length) {
                reach(at + length, distance + costs.length[length], {length, repeat.source});
            }
        }
    }
    std::vector<Step> steps;
    for (std::size_t at = skeleton.size(); at > 0; at -= last_step[at].length) {
        steps.push_back(last_step[at]);
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

// How often the steps use each literal/length symbol, then each distance code.
std::vector<std::uint64_t> symbol_counts(std::string_view skeleton, const std::vector<Step>& steps)
{
    std::vector<std::uint64_t> counts(kLiteralLengthSymbols + kDistanceSymbols, 0);
    std::uint32_t at = 0;
    for (const Step& step : steps) {
        if (step.source == kNone) {
            ++counts[static_cast<unsigned char>(skeleton[at])];
        } else {
            ++counts[length_symbol(step.length).symbol];
            ++counts[kLiteralLengthSymbols + distance_symbol(at - step.source).symbol];
        }
        at += step.length;
    }
    ++counts[kEndOfBlock];
    return counts;
}

// The bits of the steps under `costs`, end of block included.
std::uint64_t bits_of(std::string_view skeleton, const std::vector<Step>& steps, const BitCosts& costs)
{
    std::uint64_t bits = costs.end_of_block;
    std::uint32_t at = 0;
    for (const Step& step : steps) {
        bits += step.source == kNone ? costs.literal[static_cast<unsigned char>(skeleton[at])]
                                     : costs.length[step.length] + costs.distance(at - step.source);
        at += step.length;
    }
    return bits;
}

// The code that writes the steps' symbols in the fewest bits, with a code for every symbol.
std::vector<std::uint8_t> fitted_code_lengths(const std::vector<std::uint64_t>& counts)
{
    std::vector<std::uint64_t> weights(counts.size());
    std::transform(counts.begin(), counts.end(), weights.begin(),
                   [](std::uint64_t count) { return count * kSkeletonWeight + 1; });
    const auto first_distance = weights.begin() + kLiteralLengthSymbols;
    std::vector<std::uint8_t> lengths =
        limited_code_lengths(std::vector<std::uint64_t>(weights.begin(), first_distance), kMaxCodeLength);
    const std::vector<std::uint8_t> distance_lengths =
        limited_code_lengths(std::vector<std::uint64_t>(first_distance, weights.end()), kMaxCodeLength);
    lengths.insert(lengths.end(), distance_lengths.begin(), distance_lengths.end());
    return lengths;
}

// Bytes of a text, from text place `text_at` on: those of a kept piece of the skeleton, or
// bytes put in with piece `piece`.
struct Stretch {
    std::size_t text_at;
    std::string_view bytes;
    std::size_t piece;
    bool kept_piece;
    // Of bytes put in: a hash of them all, by which the same value put in before is found.
    std::uint32_t value_hash;
};

// Eight bytes at a time: only equal values must hash alike, so the byte order of the
// machine does not matter.
std::uint32_t value_hash_of(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037u ^ bytes.size();
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        hash = (hash ^ word) * 1099511628211u;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
    hash = (hash ^ tail) * 1099511628211u;
    return static_cast<std::uint32_t>((hash ^ hash >> 29) * 0x9E3779B97F4A7C15u >> 32);
}

// A place in a text: byte `at` of stretch `stretch`; past the end of the text, the stretch
// after the last.
struct TextPlace {
    std::size_t stretch;
    std::size_t at;
};

// A text as the stretches it is made of, none of them empty.
class Text {
public:
    explicit Text(std::size_t most_stretches) { stretches_.reserve(most_stretches); }

    // The bytes of kept piece `piece`.
    void add_kept(std::string_view bytes, std::size_t piece)
    {
        if (!bytes.empty()) {
            add({size_, bytes, piece, true, 0});
        }
    }

    // Bytes put in with piece `piece`.
    void add_inserted(std::string_view bytes, std::size_t piece)
    {
        if (!bytes.empty()) {
            add({size_, bytes, piece, false, value_hash_of(bytes)});
        }
    }

    std::size_t size() const { return size_; }
    const std::vector<Stretch>& stretches() const { return stretches_; }
    const Stretch& stretch(std::size_t stretch) const { return stretches_[stretch]; }
    std::size_t text_at(TextPlace place) const { return stretches_[place.stretch].text_at + place.at; }

    TextPlace advanced(TextPlace place, std::size_t count) const
    {
        place.at += count;
        while (place.stretch < stretches_.size() && place.at >= stretches_[place.stretch].bytes.size()) {
            place.at -= stretches_[place.stretch].bytes.size();
            ++place.stretch;
        }
        return place;
    }

    // `count` bytes before `place`, which has at least that many before it.
    TextPlace back(TextPlace place, std::size_t count) const
    {
        while (count > place.at) {
            count -= place.at;
            place.at = stretches_[--place.stretch].bytes.size();
        }
        place.at -= count;
        return place;
    }

    // Whether the texts from `earlier` and `later` have the same byte `offset` bytes on, where
    // the text goes on that far from `later`.
    bool same_byte(TextPlace earlier, TextPlace later, std::size_t offset) const
    {
        earlier = advanced(earlier, offset);
        later = advanced(later, offset);
        return later.stretch == stretches_.size() ||
            stretches_[earlier.stretch].bytes[earlier.at] == stretches_[later.stretch].bytes[later.at];
    }

    // For how many bytes, up to `limit`, the text from `earlier` agrees with that from `later`.
    std::size_t agreeing(TextPlace earlier, TextPlace later, std::size_t limit) const
    {
        std::size_t length = 0;
        while (length < limit && later.stretch < stretches_.size()) {
            const std::string_view a = stretches_[earlier.stretch].bytes;
            const std::string_view b = stretches_[later.stretch].bytes;
            const auto chunk =
                static_cast<std::uint32_t>(std::min({limit - length, a.size() - earlier.at, b.size() - later.at}));
            const std::uint32_t same = extended_match(a.data() + earlier.at, b.data() + later.at, 0, chunk);
            length += same;
            if (same < chunk) {
                break;
            }
            // A chunk ends where one of the stretches does, or at the limit.
            if ((earlier.at += same) == a.size()) {
                earlier = {earlier.stretch + 1, 0};
            }
            if ((later.at += same) == b.size()) {
                later = {later.stretch + 1, 0};
            }
        }
        return length;
    }

    // The three bytes of the text from `place`, the first lowest, or kNone where the text ends
    // before.
    std::uint32_t first_three(TextPlace place) const
    {
        if (const std::string_view bytes = stretches_[place.stretch].bytes; place.at + 3 <= bytes.size()) {
            return static_cast<unsigned char>(bytes[place.at]) | static_cast<unsigned char>(bytes[place.at + 1]) << 8 |
                static_cast<unsigned char>(bytes[place.at + 2]) << 16;
        }
        std::uint32_t first = 0;
        unsigned count = 0;
        for (; count < 3 && place.stretch < stretches_.size(); ++place.stretch, place.at = 0) {
            const std::string_view bytes = stretches_[place.stretch].bytes;
            for (; count < 3 && place.at < bytes.size(); ++place.at, ++count) {
                first |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[place.at])) << (8 * count);
            }
        }
        return count == 3 ? first : kNone;
    }

private:
    void add(const Stretch& stretch)
    {
        stretches_.push_back(stretch);
        size_ += stretch.bytes.size();
    }

    std::vector<Stretch> stretches_;
    std::size_t size_ = 0;
};

// The places of bytes a text puts in, kept by the three bytes of the text from each as they
// are written, so that a value put in more than once is written as a repeat of an earlier
// time.
class InsertedBytes {
public:
    // `total` bytes put in, in at most `most_values` stretches.
    InsertedBytes(const Text& text, std::size_t total, std::size_t most_values)
        : text_(text), latest_(std::bit_ceil(std::max<std::size_t>(total, 64)), kNone),
          slot_shift_(32 - std::bit_width(latest_.size() - 1)),
          latest_value_(std::bit_ceil(std::max<std::size_t>(most_values, 64)), kNone)
    {
        places_.reserve(total);
    }

    // Tells `meet` of the earlier stretches of bytes put in that are the same as stretch
    // `stretch`, nearest first and within reach. Stops when `meet` returns false.
    template <typename Meet> void find_value(std::size_t stretch, Meet&& meet) const
    {
        const Stretch& value = text_.stretch(stretch);
        for (std::uint32_t latest = latest_value_[value_slot(value)]; latest != kNone;
             latest = values_[latest].previous) {
            const Stretch& earlier = text_.stretch(values_[latest].stretch);
            if (value.text_at - earlier.text_at > kWindow) {
                return;
            }
            if (earlier.bytes == value.bytes && !meet(TextPlace{values_[latest].stretch, 0})) {
                return;
            }
        }
    }

    void remember_value(std::size_t stretch)
    {
        std::uint32_t& latest = latest_value_[value_slot(text_.stretch(stretch))];
        values_.push_back({static_cast<std::uint32_t>(stretch), latest});
        latest = static_cast<std::uint32_t>(values_.size() - 1);
    }

    // Tells `meet` of the latest `candidates` earlier places whose text begins with `first`, as
    // the text at `place` does, nearest first and within reach: for how many bytes the two
    // agree before the bytes put in of either end or differ, the earlier place, and whether
    // all the bytes put in from `place` agree (the text after them may agree on). Stops when
    // `meet` returns false.
    template <typename Meet> void find(std::uint32_t first, TextPlace place, int candidates, Meet&& meet) const
    {
        const std::size_t text_at = text_.text_at(place);
        const std::string_view rest = text_.stretch(place.stretch).bytes.substr(place.at);
        std::uint32_t latest = latest_[slot(first)];
        for (int tried = 0; latest != kNone && tried < candidates; latest = places_[latest].previous, ++tried) {
            const Place& earlier = places_[latest];
            const TextPlace earlier_place{earlier.stretch, earlier.at};
            if (text_at - text_.text_at(earlier_place) > kWindow) {
                return;
            }
            if (earlier.first == first) {
                const std::string_view earlier_rest = text_.stretch(earlier.stretch).bytes.substr(earlier.at);
                const auto limit =
                    static_cast<std::uint32_t>(std::min<std::size_t>({kMaxMatch, rest.size(), earlier_rest.size()}));
                const std::uint32_t length = extended_match(earlier_rest.data(), rest.data(), 0, limit);
                if (!meet(length, earlier_place, length == rest.size() && length < kMaxMatch)) {
                    return;
                }
            }
        }
    }

    void remember(std::uint32_t first, TextPlace place)
    {
        std::uint32_t& latest = latest_[slot(first)];
        places_.push_back(
            {static_cast<std::uint32_t>(place.stretch), static_cast<std::uint32_t>(place.at), first, latest});
        latest = static_cast<std::uint32_t>(places_.size() - 1);
    }

private:
    // A place of bytes put in, the three bytes of the text from there, and the place
    // remembered before it in the same slot.
    struct Place {
        std::uint32_t stretch;
        std::uint32_t at;
        std::uint32_t first;
        std::uint32_t previous;
    };

    // A stretch of bytes put in, and the one remembered before it in the same slot.
    struct Value {
        std::uint32_t stretch;
        std::uint32_t previous;
    };

    std::size_t slot(std::uint32_t first) const { return (first * 2654435761u) >> slot_shift_; }

    std::size_t value_slot(const Stretch& value) const { return value.value_hash & (latest_value_.size() - 1); }

    const Text& text_;
    std::vector<std::uint32_t> latest_;
    // A slot is the top bits of a multiplicative hash: as many as latest_ has slots.
    int slot_shift_;
    std::vector<Place> places_;
    std::vector<std::uint32_t> latest_value_;
    std::vector<Value> values_;
};

// libdeflate takes a null buffer as a request for the first value, so empty text is skipped.
std::uint32_t crc32_of(std::uint32_t crc, std::string_view text)
{
    return text.empty() ? crc : libdeflate_crc32(crc, text.data(), text.size());
}

// The product of two polynomials modulo that of CRC-32, with bits reflected as a CRC keeps
// them: bit 31 stands for x^0.
std::uint32_t crc_product(std::uint32_t a, std::uint32_t b)
{
    constexpr std::uint32_t kPolynomial = 0xEDB88320;
    std::uint32_t product = 0;
    for (std::uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if ((a & bit) != 0) {
            product ^= b;
        }
        b = (b & 1) != 0 ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// x^(8 * count) modulo the polynomial: what the CRC of a text is multiplied by when `count`
// bytes follow it.
std::uint32_t crc_shift(std::size_t count)
{
    std::uint32_t shift = 1u << 31;
    for (std::uint32_t power = 1u << 23; count != 0; count >>= 1, power = crc_product(power, power)) {
        if ((count & 1) != 0) {
            shift = crc_product(shift, power);
        }
    }
    return shift;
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
    find_joins();
    choose_tokens();
}

void SkeletonDeflater::find_joins()
{
    for (std::size_t piece = 0; piece < pieces_.size(); ++piece) {
        if (piece == 0 || !pieces_[piece - 1].joined_to_next) {
            joins_.push_back({piece, piece});
        }
        joins_.back().last_piece = piece;
        join_of_.push_back(joins_.size() - 1);
    }
}

template <typename Bits> void SkeletonDeflater::put_literal(Bits& out, char byte) const
{
    const Code& code = literal_codes_[static_cast<unsigned char>(byte)];
    out.put(code.bits, code.length);
}

template <typename Bits> void SkeletonDeflater::put_literals(Bits& out, std::string_view bytes) const
{
    for (const char c : bytes) {
        put_literal(out, c);
    }
}

// Inline: a copy writes a few hundred repeats, and a call costs about as much as writing one.
template <typename Bits>
inline void SkeletonDeflater::put_match(Bits& out, std::uint32_t length, std::uint32_t distance) const
{
    const Code& length_code = length_codes_[length];
    out.put(length_code.bits, length_code.length);
    const Symbol symbol = distance_symbol(distance);
    const Code& code = distance_codes_[symbol.symbol];
    out.put(code.bits | symbol.extra << code.length, code.length + symbol.extra_count);
}

void SkeletonDeflater::choose_tokens()
{
    // Each parse is the cheapest under the code fitted to the one before; the code fitted to
    // it may still cost more than the last, so the fewest bits are kept.
    const Repeats repeats = find_repeats(skeleton_);
    std::vector<std::uint8_t> code_lengths = fixed_code_lengths();
    std::vector<Step> best_steps;
    std::vector<std::uint8_t> best_code_lengths;
    std::uint64_t fewest_bits = std::numeric_limits<std::uint64_t>::max();
    for (int round = 0; round < kParseRounds; ++round) {
        std::vector<Step> steps = cheapest_steps(skeleton_, repeats, BitCosts(code_lengths));
        code_lengths = fitted_code_lengths(symbol_counts(skeleton_, steps));
        const std::uint64_t bits = block_header(code_lengths).count + bits_of(skeleton_, steps, BitCosts(code_lengths));
        if (bits < fewest_bits) {
            fewest_bits = bits;
            best_steps = std::move(steps);
            best_code_lengths = code_lengths;
        }
    }

    std::uint32_t at = 0;
    for (const Step& step : best_steps) {
        if (step.source != kNone) {
            tokens_.push_back({at, step.length, step.source, static_cast<std::uint32_t>(piece_of(step.source))});
        } else if (!tokens_.empty() && tokens_.back().source == kNoSource) {
            ++tokens_.back().length;
        } else {
            tokens_.push_back({at, 1, kNoSource, kNoSource});
        }
        at += step.length;
    }
    std::size_t token = 0;
    for (const std::size_t begin : piece_begin_) {
        while (token < tokens_.size() && tokens_[token].begin + tokens_[token].length <= begin) {
            ++token;
        }
        first_token_.push_back(token);
    }
    use_code(best_code_lengths);
    write_fixed_runs();
    take_crcs();
}

void SkeletonDeflater::take_crcs()
{
    std::unordered_map<std::size_t, std::uint32_t> table_of_size;
    const auto crc_of = [&](std::size_t begin, std::size_t end) -> BytesCrc {
        const std::size_t size = end - begin;
        const std::uint32_t crc = crc32_of(0, std::string_view(skeleton_).substr(begin, size));
        const auto [found, added] = table_of_size.try_emplace(size, static_cast<std::uint32_t>(crc_shifts_.size()));
        if (!added) {
            return {crc, found->second};
        }
        // The product by a fixed factor is linear: that of a CRC is the sum of those of its
        // eight groups of four bits, and that of each group the sum of those of its bits.
        const std::uint32_t shift = crc_shift(size);
        std::array<std::uint32_t, 128>& table = crc_shifts_.emplace_back();
        for (std::uint32_t nibble = 0; nibble < 8; ++nibble) {
            std::uint32_t* const products = &table[16 * nibble];
            for (std::uint32_t bit = 0; bit < 4; ++bit) {
                const std::uint32_t product = crc_product(shift, 1u << (4 * nibble + bit));
                for (std::uint32_t lower = 0; lower < (1u << bit); ++lower) {
                    products[lower | (1u << bit)] = products[lower] ^ product;
                }
            }
        }
        return {crc, found->second};
    };
    for (std::size_t piece = 0; piece < pieces_.size(); ++piece) {
        piece_crcs_.push_back(crc_of(piece_begin_[piece], piece_end(piece)));
    }
    for (const Join& join : joins_) {
        join_crcs_.push_back(crc_of(piece_begin_[join.first_piece], piece_end(join.last_piece)));
    }
}

std::uint32_t SkeletonDeflater::crc_after(std::uint32_t crc, const BytesCrc& bytes) const
{
    const std::array<std::uint32_t, 128>& table = crc_shifts_[bytes.shift];
    std::uint32_t shifted = 0;
    for (std::uint32_t nibble = 0; nibble < 8; ++nibble) {
        shifted ^= table[16 * nibble + ((crc >> (4 * nibble)) & 15)];
    }
    return shifted ^ bytes.crc;
}

void SkeletonDeflater::write_fixed_runs()
{
    // Counts the bits it is given, as a BitWriter writes them.
    struct CountingWriter {
        BitWriter& writer;
        std::size_t count = 0;
        void put(std::uint32_t bits, unsigned length)
        {
            writer.put(bits, length);
            count += length;
        }
    };
    BitWriter writer(fixed_bits_, skeleton_.size() / 8);
    CountingWriter out{writer};
    fixed_bit_at_.resize(tokens_.size() + 1);
    fixed_run_end_.resize(tokens_.size());
    std::size_t piece = 0;
    for (std::size_t token = 0; token < tokens_.size(); ++token) {
        const Token& t = tokens_[token];
        while (piece_end(piece) <= t.begin) {
            ++piece;
        }
        fixed_bit_at_[token] = out.count;
        const Join& join = joins_[join_of_[piece]];
        const bool fixed = t.begin + t.length <= piece_end(join.last_piece) &&
            (t.source == kNoSource || t.source >= piece_begin_[join.first_piece]);
        if (!fixed) {
            continue;
        }
        if (t.source == kNoSource) {
            put_literals(out, std::string_view(skeleton_).substr(t.begin, t.length));
        } else {
            put_match(out, t.length, t.begin - t.source);
        }
    }
    fixed_bit_at_[tokens_.size()] = out.count;
    writer.finish();
    fixed_bits_.append(8, '\0');
    // A run ends at the first token that is not fixed or begins in another join.
    for (std::size_t token = tokens_.size(); token-- > 0;) {
        const bool fixed = fixed_bit_at_[token + 1] > fixed_bit_at_[token];
        const bool runs_on = token + 1 < tokens_.size() && fixed_run_end_[token + 1] > token + 1 &&
            join_of_[piece_of(tokens_[token + 1].begin)] == join_of_[piece_of(tokens_[token].begin)];
        fixed_run_end_[token] = !fixed ? token : runs_on ? fixed_run_end_[token + 1] : token + 1;
    }
}

std::size_t SkeletonDeflater::piece_end(std::size_t piece) const
{
    return piece_begin_[piece] + pieces_[piece].size;
}

std::size_t SkeletonDeflater::piece_of(std::size_t at) const
{
    return static_cast<std::size_t>(std::upper_bound(piece_begin_.begin(), piece_begin_.end(), at) -
                                    piece_begin_.begin() - 1);
}

void SkeletonDeflater::use_code(const std::vector<std::uint8_t>& code_lengths)
{
    const std::vector<std::uint8_t> literal_lengths(code_lengths.begin(), code_lengths.begin() + kLiteralLengthSymbols);
    const std::vector<std::uint8_t> distance_lengths(code_lengths.begin() + kLiteralLengthSymbols, code_lengths.end());
    const std::vector<std::uint32_t> literal_codes = canonical_codes(literal_lengths);
    const std::vector<std::uint32_t> distance_codes = canonical_codes(distance_lengths);
    for (unsigned symbol = 0; symbol <= kEndOfBlock; ++symbol) {
        literal_codes_[symbol] = {literal_codes[symbol], literal_lengths[symbol]};
    }
    for (std::uint32_t length = kMinMatch; length <= kMaxMatch; ++length) {
        const Symbol symbol = length_symbol(length);
        const unsigned code_length = literal_lengths[symbol.symbol];
        length_codes_[length] = {literal_codes[symbol.symbol] | symbol.extra << code_length,
                                 code_length + symbol.extra_count};
    }
    for (unsigned code = 0; code < kDistanceSymbols; ++code) {
        distance_codes_[code] = {distance_codes[code], distance_lengths[code]};
    }
    BitSequence header = block_header(code_lengths);
    header_ = std::move(header.words);
    header_bits_ = header.count;
}

// Writes one text: what one call of deflate() knows of it.
class SkeletonDeflater::TextWriter {
public:
    TextWriter(const SkeletonDeflater& deflater, const std::vector<PieceText>& texts, std::size_t inserted,
               Deflated& deflated)
        : deflater_(deflater), texts_(texts), text_(2 * texts.size()), text_begin_(texts.size()),
          piece_stretch_(texts.size(), kNone), kept_until_(texts.size()), join_whole_(deflater.joins_.size(), 1),
          writer_(deflated.bytes, deflater.skeleton_.size() / 8 + inserted + 64),
          inserted_(text_, inserted, 2 * texts.size())
    {
        const std::string_view skeleton(deflater.skeleton_);
        for (std::size_t piece = 0; piece < texts.size(); ++piece) {
            text_begin_[piece] = text_.size();
            if (texts[piece].kept) {
                piece_stretch_[piece] = text_.stretches().size();
                text_.add_kept(skeleton.substr(deflater.piece_begin_[piece], deflater.pieces_[piece].size), piece);
            } else {
                text_.add_inserted(texts[piece].replacement, piece);
            }
            text_.add_inserted(texts[piece].put_after, piece);
        }
        for (std::size_t piece = texts.size(); piece-- > 0;) {
            const bool runs_on = piece + 1 < texts.size() && texts[piece].put_after.empty() && texts[piece + 1].kept;
            kept_until_[piece] = runs_on ? kept_until_[piece + 1] : piece_end(piece);
            if (!texts[piece].kept) {
                join_whole_[deflater.join_of_[piece]] = 0;
            }
        }
    }

    // Writes the block and returns the text's CRC-32.
    std::uint32_t write()
    {
        write_header();
        std::uint32_t crc = 0;
        // The kept pieces before piece crc_through are in `crc`.
        std::size_t crc_through = 0;
        for (std::size_t stretch = 0; stretch < text_.stretches().size(); ++stretch) {
            const Stretch& written = text_.stretch(stretch);
            if (!written.kept_piece) {
                write_inserted(stretch);
                crc = crc32_of(crc, written.bytes);
                continue;
            }
            write_kept(stretch);
            if (written.piece < crc_through) {
                continue;
            }
            // The pieces of a whole join follow one another in the text.
            const std::size_t join = deflater_.join_of_[written.piece];
            if (join_whole_[join] != 0) {
                crc = deflater_.crc_after(crc, deflater_.join_crcs_[join]);
                crc_through = deflater_.joins_[join].last_piece + 1;
            } else {
                crc = deflater_.crc_after(crc, deflater_.piece_crcs_[written.piece]);
                crc_through = written.piece + 1;
            }
        }
        const Code& end_of_block = deflater_.literal_codes_[kEndOfBlock];
        writer_.put(end_of_block.bits, end_of_block.length);
        writer_.finish();
        return crc;
    }

private:
    // A repeat of `length` bytes of the text from text place `from`.
    struct Repeat {
        std::size_t length;
        std::size_t from;
    };

    std::size_t piece_end(std::size_t piece) const { return deflater_.piece_end(piece); }

    // The longest repeat that may start at text place `to`.
    std::size_t longest_at(std::size_t to) const { return std::min<std::size_t>(kMaxMatch, text_.size() - to); }

    void write_header()
    {
        const std::vector<std::uint32_t>& header = deflater_.header_;
        const std::size_t bits = deflater_.header_bits_;
        for (std::size_t word = 0; word < bits / 32; ++word) {
            writer_.put(header[word], 32);
        }
        if (bits % 32 != 0) {
            writer_.put(header.back(), bits % 32);
        }
    }

    void write_kept(std::size_t stretch)
    {
        const Stretch& kept = text_.stretch(stretch);
        const std::size_t begin = deflater_.piece_begin_[kept.piece];
        const bool whole = join_whole_[deflater_.join_of_[kept.piece]] != 0;
        std::size_t token = deflater_.first_token_[kept.piece];
        while (written_ < kept.text_at + kept.bytes.size()) {
            const std::size_t at = begin + (written_ - kept.text_at);
            while (deflater_.tokens_[token].begin + deflater_.tokens_[token].length <= at) {
                ++token;
            }
            if (const std::size_t run_end = deflater_.fixed_run_end_[token];
                whole && run_end > token && deflater_.tokens_[token].begin == at) {
                writer_.put_written(deflater_.fixed_bits_, deflater_.fixed_bit_at_[token],
                                    deflater_.fixed_bit_at_[run_end]);
                const Token& last = deflater_.tokens_[run_end - 1];
                written_ = kept.text_at + (last.begin + last.length - begin);
                token = run_end;
                continue;
            }
            write_token(deflater_.tokens_[token], {stretch, written_ - kept.text_at});
        }
    }

    // Writes token `t` from text place `here`, in the stretch of a kept piece, as far as it
    // runs on as one: as long as the text keeps its bytes and those of its source as the
    // skeleton has them. The part of a repeat whose source the text leaves out, or that its
    // insertions moved out of reach, is written out.
    void write_token(const Token& t, TextPlace here)
    {
        const std::size_t piece = text_.stretch(here.stretch).piece;
        const std::size_t at = deflater_.piece_begin_[piece] + here.at;
        const std::size_t to = text_.text_at(here);
        const std::size_t end = std::min<std::size_t>(t.begin + t.length, kept_until_[piece]);
        const std::string_view skeleton(deflater_.skeleton_);
        if (t.source == kNoSource) {
            write_literals(skeleton.substr(at, end - at));
            written_ = to + (end - at);
            return;
        }
        const std::size_t source = t.source + (at - t.begin);
        std::size_t source_piece = t.source_piece;
        while (piece_end(source_piece) <= source) {
            ++source_piece;
        }
        const bool source_kept = texts_[source_piece].kept;
        const std::size_t source_end = source_kept ? kept_until_[source_piece] : piece_end(source_piece);
        const std::size_t length = std::min(end - at, source_end - source);
        const TextPlace source_place{piece_stretch_[source_piece], source - deflater_.piece_begin_[source_piece]};
        Repeat repeat{length, text_begin_[source_piece] + source_place.at};
        const bool in_reach = source_kept && to - repeat.from <= kWindow;
        const bool cut_short = at + length < t.begin + t.length;
        if (!in_reach) {
            repeat.length = 0;
        } else if (cut_short || at > t.begin) {
            // A change of the text cuts the repeat short, or has made it begin late: the text
            // may agree with itself further than the skeleton does.
            repeat.length += text_.agreeing(text_.advanced(source_place, length), text_.advanced(here, length),
                                            longest_at(to) - length);
        }
        if (cut_short && at + length == kept_until_[piece]) {
            take_in_insertion(here, length, repeat);
        }
        if (repeat.length >= kMinMatch) {
            write_match(static_cast<std::uint32_t>(repeat.length), static_cast<std::uint32_t>(to - repeat.from));
            written_ = to + repeat.length;
        } else {
            write_literals(skeleton.substr(at, length));
            written_ = to + length;
        }
    }

    // Makes `repeat` of the text at `here`, whose first `before` bytes are followed by bytes
    // put in, the longest one that takes in those bytes from where they were put in before.
    void take_in_insertion(TextPlace here, std::size_t before, Repeat& repeat) const
    {
        const TextPlace inserted = text_.advanced(here, before);
        if (inserted.stretch == text_.stretches().size() || text_.stretch(inserted.stretch).kept_piece) {
            return;
        }
        const std::size_t limit = longest_at(text_.text_at(here));
        const std::size_t value_size = text_.stretch(inserted.stretch).bytes.size();
        const TextPlace after_value{inserted.stretch + 1, 0};
        inserted_.find_value(inserted.stretch, [&](TextPlace earlier) {
            if (text_.text_at(earlier) >= before) {
                // Both texts have the same value after their first `before` bytes, so only the
                // bytes around it are compared.
                const TextPlace from = text_.back(earlier, before);
                const TextPlace after_earlier{earlier.stretch + 1, 0};
                const std::size_t past_value = before + value_size;
                const std::size_t longest = repeat.length;
                const bool may_be_longer = longest == 0 ||
                    (longest < before
                         ? text_.same_byte(from, here, longest)
                         : longest < past_value || text_.same_byte(after_earlier, after_value, longest - past_value));
                if (may_be_longer) {
                    std::size_t agreeing = text_.agreeing(from, here, std::min(before, limit));
                    if (agreeing == before) {
                        agreeing = past_value >= limit
                            ? limit
                            : past_value + text_.agreeing(after_earlier, after_value, limit - past_value);
                    }
                    if (agreeing > repeat.length) {
                        repeat = {agreeing, text_.text_at(from)};
                    }
                }
            }
            return repeat.length < limit;
        });
    }

    // Writes the bytes the text puts in of stretch `stretch`, as repeats of text that began
    // with bytes put in before, where those cost fewer bits.
    void write_inserted(std::size_t stretch)
    {
        const Stretch& inserted = text_.stretch(stretch);
        // Bytes put in that a repeat has already taken in are still remembered by their first
        // place, for where the text puts them in again.
        const std::size_t covered = std::min(written_ - std::min(written_, inserted.text_at), inserted.bytes.size());
        if (const std::uint32_t first = text_.first_three({stretch, 0}); covered > 0 && first != kNone) {
            inserted_.remember(first, {stretch, 0});
        }
        for (std::size_t at = covered; at < inserted.bytes.size(); at = written_ - inserted.text_at) {
            const std::size_t to = inserted.text_at + at;
            const std::uint32_t first = text_.first_three({stretch, at});
            Repeat repeat{0, 0};
            if (first != kNone) {
                repeat = earlier_insertion(first, {stretch, at});
                inserted_.remember(first, {stretch, at});
            }
            if (repeat.length >= kMinMatch && worth_it(repeat, to, inserted.bytes.substr(at))) {
                write_match(static_cast<std::uint32_t>(repeat.length), static_cast<std::uint32_t>(to - repeat.from));
                written_ = to + repeat.length;
            } else {
                deflater_.put_literal(writer_, inserted.bytes[at]);
                written_ = to + 1;
            }
        }
        inserted_.remember_value(stretch);
    }

    // The longest repeat of the text at `here`, which begins with `first`, from where the same
    // bytes were put in before.
    Repeat earlier_insertion(std::uint32_t first, TextPlace here) const
    {
        Repeat repeat{0, 0};
        const std::size_t limit = longest_at(text_.text_at(here));
        // Takes `earlier`, whose text agrees with that at `here` for `same` bytes, and on past
        // them where `all_agree`. Only a place that agrees one byte past the longest repeat so
        // far can beat it.
        const auto consider = [&](TextPlace earlier, std::size_t same, bool all_agree) {
            std::size_t agreeing = same;
            if (all_agree && (repeat.length <= same || text_.same_byte(earlier, here, repeat.length))) {
                agreeing += text_.agreeing(text_.advanced(earlier, same), text_.advanced(here, same), limit - same);
            }
            if (agreeing > repeat.length) {
                repeat = {agreeing, text_.text_at(earlier)};
            }
            return repeat.length < limit;
        };
        if (here.at == 0) {
            const std::size_t size = text_.stretch(here.stretch).bytes.size();
            inserted_.find_value(here.stretch, [&](TextPlace earlier) {
                return consider(earlier, std::min(size, limit), size < limit);
            });
        }
        inserted_.find(first, here, kCandidates, [&](std::uint32_t same, TextPlace earlier, bool all_agree) {
            return consider(earlier, same, all_agree);
        });
        return repeat;
    }

    // Whether `repeat` of the text at `to`, where `inserted` are bytes put in, costs fewer bits
    // than the literals it stands for. One that goes on past them also saves the start of what
    // follows.
    bool worth_it(const Repeat& repeat, std::size_t to, std::string_view inserted) const
    {
        if (repeat.length >= inserted.size() + kMinMatch) {
            return true;
        }
        const Symbol symbol = distance_symbol(static_cast<std::uint32_t>(to - repeat.from));
        const std::uint32_t match_bits = deflater_.length_codes_[repeat.length].length +
            deflater_.distance_codes_[symbol.symbol].length + symbol.extra_count;
        std::uint32_t literal_bits = 0;
        for (const char c : inserted.substr(0, repeat.length)) {
            literal_bits += deflater_.literal_codes_[static_cast<unsigned char>(c)].length;
        }
        return match_bits < literal_bits;
    }

    void write_literals(std::string_view bytes) { deflater_.put_literals(writer_, bytes); }

    void write_match(std::uint32_t length, std::uint32_t distance) { deflater_.put_match(writer_, length, distance); }

    const SkeletonDeflater& deflater_;
    const std::vector<PieceText>& texts_;
    Text text_;
    // Where each piece begins in the text, and for a kept one, the stretch of its bytes.
    std::vector<std::size_t> text_begin_;
    std::vector<std::size_t> piece_stretch_;
    // For each kept piece, where the skeleton bytes that the text keeps as they are from its
    // start end.
    std::vector<std::size_t> kept_until_;
    // Whether the text keeps each join whole (not 0); bytes, as they are read once a piece.
    std::vector<unsigned char> join_whole_;
    // The text before this place is written.
    std::size_t written_ = 0;
    BitWriter writer_;
    InsertedBytes inserted_;
};

SkeletonDeflater::Deflated SkeletonDeflater::deflate(const std::vector<PieceText>& texts) const
{
    if (texts.size() != pieces_.size()) {
        throw std::invalid_argument("one text is needed for each piece of the skeleton");
    }
    Deflated deflated;
    std::size_t inserted = 0;
    for (std::size_t piece = 0; piece < pieces_.size(); ++piece) {
        if (!texts[piece].kept && pieces_[piece].shared) {
            throw std::invalid_argument("a shared piece of the skeleton cannot be replaced");
        }
        if (!texts[piece].put_after.empty() && pieces_[piece].joined_to_next) {
            throw std::invalid_argument("no text can be put after a piece joined to the next");
        }
        const std::size_t replacing = texts[piece].kept ? 0 : texts[piece].replacement.size();
        inserted += replacing + texts[piece].put_after.size();
        deflated.size += (texts[piece].kept ? pieces_[piece].size : replacing) + texts[piece].put_after.size();
    }
    deflated.crc32 = TextWriter(*this, texts, inserted, deflated).write();
    return deflated;
}

}  // namespace quorvane
