// The keys of one replacement table, shared by all its records, and a matcher that finds
// which of them occur in a text in one pass over it, however many keys there are
// (Aho-Corasick over bytes). Immutable once built: any thread may read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class KeySet {
public:
    KeySet() = default;
    // `keys` in record order; they must be distinct. An empty key is kept but never found.
    explicit KeySet(std::vector<std::string> keys);

    std::size_t size() const { return keys_.size(); }
    const std::string& operator[](std::size_t index) const { return keys_[index]; }
    const std::vector<std::string>& keys() const { return keys_; }

    // The smallest index from `first` on of a key that occurs in `text`; size() when none does.
    std::size_t first_occurring(std::string_view text, std::size_t first = 0) const;
    // Whether any key occurs in `text`.
    bool any_occurs(std::string_view text) const { return first_occurring(text) < size(); }

private:
    struct State {
        // Edges to the next states, by byte, sorted; the root's edges are in root_next_.
        std::uint32_t first_edge = 0;
        std::uint32_t edge_count = 0;
        std::uint32_t failure = 0;
        // The key that ends here, or none; then the nearest state down the failure chain
        // where a key ends (0 when none does).
        std::uint32_t key = kNone;
        std::uint32_t output_link = 0;
    };
    struct Edge {
        unsigned char byte;
        std::uint32_t target;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    std::uint32_t step(std::uint32_t state, unsigned char byte) const;
    std::uint32_t child(std::uint32_t state, unsigned char byte) const;

    std::vector<std::string> keys_;
    std::vector<State> states_;
    std::vector<Edge> edges_;
    std::uint32_t root_next_[256] = {};
};

}  // namespace quorvane
