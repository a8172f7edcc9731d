// The keys of one replacement table, shared by all its records, and matchers that tell in
// one pass over a text which keys occur in it, or whether it may be part of an occurrence,
// however many keys there are. Immutable once built: any thread may read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

class KeySet {
public:
    KeySet();
    // `keys` in record order; they must be distinct. An empty key is kept but never found.
    explicit KeySet(std::vector<std::string> keys);

    std::size_t size() const { return keys_.size(); }
    const std::string& operator[](std::size_t index) const { return keys_[index]; }
    const std::vector<std::string>& keys() const { return keys_; }

    // The smallest index from `first` on of a key that occurs in `text`; size() when none does.
    std::size_t first_occurring(std::string_view text, std::size_t first = 0) const;
    // Whether any key occurs in `text`.
    bool any_occurs(std::string_view text) const { return first_occurring(text) < size(); }
    // Whether `text`, wherever it stands, may be part of an occurrence of a key: a key occurs
    // in it, begins in it and goes on past its end, ends in it having begun before it, or holds
    // it with more on both sides.
    bool may_meet_a_key(std::string_view text) const;

private:
    // Aho-Corasick over bytes.
    class Automaton {
    public:
        explicit Automaton(const std::vector<std::string>& keys);
        // The state after `byte` from `state`; state 0 is the root: no key begun.
        std::uint32_t step(std::uint32_t state, unsigned char byte) const;
        // The key that ends at `state`, or kNone; then the next state down the failure chain
        // where a key ends, 0 when none does.
        std::uint32_t key(std::uint32_t state) const { return states_[state].key; }
        std::uint32_t output_link(std::uint32_t state) const { return states_[state].output_link; }

    private:
        struct State {
            // Edges to the next states, by byte, sorted; the root's edges are in root_next_.
            std::uint32_t first_edge = 0;
            std::uint32_t edge_count = 0;
            std::uint32_t failure = 0;
            std::uint32_t key = kNone;
            std::uint32_t output_link = 0;
        };
        struct Edge {
            unsigned char byte;
            std::uint32_t target;
        };

        std::uint32_t child(std::uint32_t state, unsigned char byte) const;

        std::vector<State> states_;
        std::vector<Edge> edges_;
        std::uint32_t root_next_[256] = {};
    };
    // Every text that stands inside a key with more of the key on both sides (a suffix
    // automaton of the keys without their first and last bytes).
    class Interiors {
    public:
        explicit Interiors(const std::vector<std::string>& keys);
        bool hold(std::string_view text) const;

    private:
        struct State {
            std::uint32_t length = 0;
            std::uint32_t link = kNone;
            std::vector<std::pair<unsigned char, std::uint32_t>> next;
        };

        std::uint32_t next(std::uint32_t state, unsigned char byte) const;
        void set_next(std::uint32_t state, unsigned char byte, std::uint32_t target);
        std::uint32_t split(std::uint32_t from, unsigned char byte, std::uint32_t target);
        std::uint32_t extend(std::uint32_t last, unsigned char byte);

        std::vector<State> states_;
    };

    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    std::vector<std::string> keys_;
    Automaton forward_;
    // The keys spelt backwards.
    Automaton backward_;
    Interiors interiors_;
};

}  // namespace quorvane
